/*
 * Tests the shell's custom widgets through real QTest key and mouse events, together with the skin
 * tool's GIF writer checked against Qt's own GIF reader. The pager fixture maps labels to button
 * rectangles through ButtonRects and labels(), which run in parallel. TypeKeys sends each key to
 * whichever field of the address control has the focus. Pattern and Encodable build frames whose
 * red channel is also the palette index, so a decoded frame can be compared with its source pixel
 * for pixel.
 */
#include "../../tools/skin/gif_writer.h"
#include "shell/widgets/CIpAddressCtrl.h"
#include "shell/widgets/CScrollBitmapWnd.h"
#include "shell/widgets/CTButtonPicture.h"
#include "shell/widgets/CTDialog.h"
#include "shell/widgets/CTEdit.h"
#include "shell/widgets/CTMultiPages.h"
#include "shell/widgets/CTPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace cpe {
namespace {

class PagerTest : public ::testing::Test {
protected:
    // Setup gives the identifier that pageChosen reports as its first argument, and show() makes
    // the button geometry real.
    void SetUp() override {
        pager.resize(400, 30);
        pager.Setup(134);
        pager.show();
    }
    // ButtonRects and labels() are parallel, so the index of the label picks its rectangle; a
    // missing label records a failure and returns an empty rectangle.
    QRect Button(int label) const {
        const auto rects = pager.ButtonRects();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (pager.labels()[i] == label) {
                return rects[i];
            }
        }
        ADD_FAILURE() << "no button " << label;
        return {};
    }
    void Click(int label) { QTest::mouseClick(&pager, Qt::LeftButton, {}, Button(label).center()); }

    CTMultiPages pager;
};

TEST_F(PagerTest, ChoosingAnotherPageReportsIdentifierAndPage) {
    pager.SetPages(12, 6);
    QSignalSpy spy(&pager, &CTMultiPages::pageChosen);
    // Choosing 7 of 12 emits (134, 7) and lays the labels out again around 7, with −1 standing for
    // each ellipsis.
    Click(7);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 134);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
    EXPECT_EQ(pager.currentPage(), 7);
    EXPECT_EQ(pager.labels(), (std::vector<int>{1, -1, 6, 7, 8, -1, 12}));
}

TEST_F(PagerTest, CurrentPageEllipsisAndDragAwaySendNothing) {
    pager.SetPages(12, 6);
    QSignalSpy spy(&pager, &CTMultiPages::pageChosen);
    Click(6);
    QTest::mouseClick(&pager, Qt::LeftButton, {}, pager.ButtonRects()[1].center()); // "..."
    // A press on 5 released over 7 chooses nothing; just like a click on the current page or on
    // the ellipsis, it emits no signal.
    QTest::mousePress(&pager, Qt::LeftButton, {}, Button(5).center());
    QTest::mouseRelease(&pager, Qt::LeftButton, {}, Button(7).center());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(pager.currentPage(), 6);
}

TEST_F(PagerTest, WidthsGapsAndEmptyBar) {
    pager.SetPages(3, 1);
    const auto rects = pager.ButtonRects();
    ASSERT_EQ(rects.size(), 3u);
    // QRect's right() is left + width − 1, so the expression below is the gap. Three buttons of 32
    // with two 3-pixel gaps are 102 wide, centred in 400 at x 149; left alignment puts the first
    // at x 2.
    EXPECT_EQ(rects[0].width(), 32); // narrow digits get the minimum width
    EXPECT_EQ(rects[1].left() - rects[0].right() - 1, 3);
    EXPECT_EQ(rects[0].height(), 24);
    EXPECT_EQ(rects[0].left(), (400 - (3 * 32 + 2 * 3)) / 2); // centred
    pager.SetAlignment(CTMultiPages::kLeft);
    EXPECT_EQ(pager.ButtonRects()[0].left(), 2);
    pager.SetPages(0, 1);
    EXPECT_TRUE(pager.ButtonRects().empty());
}

TEST_F(PagerTest, KeyboardChoosesNeighbours) {
    pager.SetPages(5, 2);
    QSignalSpy spy(&pager, &CTMultiPages::pageChosen);
    // From page 2, Right moves to 3 and End to 5, and Right on the last page emits nothing, which
    // makes two signals, the second carrying 5.
    QTest::keyClick(&pager, Qt::Key_Right);
    QTest::keyClick(&pager, Qt::Key_End);
    QTest::keyClick(&pager, Qt::Key_Right); // already on the last page
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 5);
}

TEST(CTDialogTest, EnterAndEscapeNeverClose) {
    CTDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(clicked.count(), 0);
    // The result stays 0, which is QDialog::Rejected.
    EXPECT_EQ(dialog.result(), 0);
}

TEST(CTDialogTest, OnlyATranslucentSettingMakesTheRoundedWindowLayered) {
    CTDialog opaque;
    opaque.resize(200, 100);
    opaque.SetCornerDiameter(10);
    opaque.SetOpacity(255);
    opaque.grab();
    // Corners on an opaque dialog apply a window region without layering; layering needs both
    // corners and an opacity below 255.
    EXPECT_TRUE(opaque.regionApplied());
    EXPECT_FALSE(opaque.isLayered());

    CTDialog translucent;
    translucent.resize(200, 100);
    translucent.SetOpacity(128);
    translucent.grab();
    EXPECT_FALSE(translucent.isLayered()); // no corners, no region, no layering
    translucent.SetCornerDiameter(10);
    translucent.grab();
    EXPECT_TRUE(translucent.isLayered());
    EXPECT_NEAR(translucent.windowOpacity(), 200.0 / 255.0, 0.01);
}

TEST(CTEditTest, DigitsOnlyFiltersTypingAndPasting) {
    QWidget page;
    CTEdit edit(&page);
    edit.SetCharacterClass(EditClass::Digits);
    // "12a-3" keeps only the digits, 123; pasting "4x5" after Backspace drops the x and gives
    // 1245.
    QTest::keyClicks(&edit, "12a-3");
    EXPECT_EQ(edit.text(), "123");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12");
    QGuiApplication::clipboard()->setText("4x5");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1245");
}

TEST(CTEditTest, ForbiddenCharactersAndNoClipboard) {
    QWidget page;
    CTEdit edit(&page);
    // Forbidden characters are dropped when typed, and with no clipboard Ctrl+V leaves the text
    // unchanged.
    edit.SetForbiddenCharacters("\"'");
    edit.SetNoClipboard(true);
    QTest::keyClicks(&edit, "a\"b'c");
    EXPECT_EQ(edit.text(), "abc");
    QGuiApplication::clipboard()->setText("zzz");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "abc");
}

// Keys go to whichever field has the focus, as from a keyboard.
void TypeKeys(CIpAddressCtrl& ip, const QString& keys) {
    // '<' stands for Backspace and every other character is sent as its Latin-1 key; when no field
    // has the focus, the keys go to field 0.
    for (QChar c : keys) {
        QWidget* target = ip.focusWidget() ? ip.focusWidget() : ip.field(0);
        if (c == '<') {
            QTest::keyClick(target, Qt::Key_Backspace);
        } else {
            QTest::keyClick(target, c.toLatin1());
        }
    }
}

// Joins the four fields' texts with dots; an empty field stays empty here, and the test maps it to
// 0 later.
QString Shown(const CIpAddressCtrl& ip) {
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        parts << ip.field(i)->text();
    }
    return parts.join('.');
}

TEST(CIpAddressCtrlTest, TypingOverAShownAddress) {
    struct Case {
        IpBytes shown;
        const char* keys; // '<' is Backspace
        const char* expected;
    } cases[] = {
        {{255, 255, 255, 0}, "255.255.0.0", "255.255.0.0"}, // the dot after an automatic move
        {{0, 0, 0, 0}, "10.1.2.3", "10.1.2.3"},
        {{0, 0, 0, 0}, "192168120", "192.168.120.0"}, // three digits move on by themselves
        {{0, 0, 0, 0}, "1..2", "1.2.0.0"},            // a dot in an empty field stays there
        {{0, 0, 0, 0}, "10.1<<", "10.0.0.0"},         // Backspace at a field's start goes back
        {{0, 0, 0, 0}, "10.<<5", "15.0.0.0"},         // and keeps editing the field before
    };
    for (const Case& c : cases) {
        // Each case gets a new window, so focus and text cannot carry over from the case before.
        QWidget window;
        auto* ip = new CIpAddressCtrl(&window);
        window.show();
        window.activateWindow();
        // selectAll on field 0 makes the first key replace the shown text; an all-zero address is
        // cleared so that the fields start empty.
        ip->setAddress(c.shown);
        ip->field(0)->setFocus();
        ip->field(0)->selectAll();
        if (c.shown == IpBytes{0, 0, 0, 0}) {
            ip->clear();
        }
        TypeKeys(*ip, c.keys);
        const QString shown = Shown(*ip);
        // Empty fields are turned into "0" by the ^$ pattern, so an untouched field compares as 0.
        EXPECT_EQ(shown.split('.').replaceInStrings(QRegularExpression("^$"), "0").join('.'), c.expected)
            << c.keys;
    }
}

TEST(CIpAddressCtrlTest, PastingADottedAddressFillsTheFields) {
    QWidget window;
    auto* ip = new CIpAddressCtrl(&window);
    window.show();
    window.activateWindow();
    ip->setAddress({192, 168, 1, 1});
    ip->field(2)->setFocus();
    QGuiApplication::clipboard()->setText(" 10.20.30.40 ");
    // A dotted address with spaces around it, pasted into field 2, fills all four fields.
    QTest::keySequence(ip->field(2), QKeySequence::Paste);
    EXPECT_EQ(ip->address(), (IpBytes{10, 20, 30, 40}));
    // PasteText fills from the given field onwards, so "7.8" at field 2 sets the last two bytes.
    EXPECT_TRUE(ip->PasteText(2, "7.8"));
    EXPECT_EQ(ip->address(), (IpBytes{10, 20, 7, 8}));
    // Out-of-range, short, non-numeric, too long and empty text is each refused, and the address
    // stays exactly as it was.
    for (const char* refused : {"1.2.3.300", "1.2.3", "a.b.c.d", "1.2.3.4.5", ""}) {
        EXPECT_FALSE(ip->PasteText(3, refused)) << refused;
    }
    EXPECT_EQ(ip->address(), (IpBytes{10, 20, 7, 8})); // nothing half-pasted
}

TEST(CTButtonPictureTest, TextIsTheAccessibleNameAndStatesFollowTheWidget) {
    CTButtonPicture button;
    // The text becomes the accessible name; a description sets both the accessible name and the
    // tooltip.
    button.SetText("Search");
    EXPECT_EQ(button.accessibleName(), "Search");
    CTButtonPicture caption;
    caption.SetDescription("Close");
    EXPECT_EQ(caption.accessibleName(), "Close");
    EXPECT_EQ(caption.toolTip(), "Close");
    EXPECT_EQ(button.state(), CTButtonPicture::kNormal);
    // The state follows the widget's enabled flag.
    button.setEnabled(false);
    EXPECT_EQ(button.state(), CTButtonPicture::kDisabled);
    button.SetCheckedFlag(true);
    EXPECT_TRUE(button.checkedFlag());
    EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
}

QImage Pattern(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // v stays in 0 to 199, and the pixel is red v, green 255−v and blue 3v modulo 256, the
            // same formula Encodable uses for palette entry v.
            const int v = (x * 7 + y * 13 + seed * 31 + (x * y) % 17) % 200;
            image.setPixel(x, y, qRgb(v, 255 - v, (v * 3) % 256));
        }
    }
    return image;
}

// Frames with many distinct runs fill the code table past 4095 entries, so the encoder's table
// reset is exercised too.
GifImage Encodable(const std::vector<QImage>& frames) {
    GifImage gif;
    gif.width = frames[0].width();
    gif.height = frames[0].height();
    for (int v = 0; v < 200; ++v) {
        gif.palette.push_back({std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t((v * 3) % 256)});
    }
    for (const QImage& f : frames) {
        GifFrame frame;
        for (int y = 0; y < f.height(); ++y) {
            for (int x = 0; x < f.width(); ++x) {
                // The red channel equals v, which is also the index of the matching palette
                // colour.
                frame.indices.push_back(std::uint8_t(qRed(f.pixel(x, y))));
            }
        }
        gif.frames.push_back(frame);
    }
    return gif;
}

TEST(GifWriterTest, QtDecodesEveryFrameExactly) {
    // Odd frame sizes and three differing frames check that every frame decodes back to its exact
    // source image.
    const std::vector<QImage> frames = {Pattern(97, 61, 1), Pattern(97, 61, 2), Pattern(97, 61, 3)};
    const std::vector<std::uint8_t> bytes = EncodeGif(Encodable(frames));
    ASSERT_FALSE(bytes.empty());
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 3);
    for (const QImage& expected : frames) {
        const QImage got = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(got.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(got, expected);
    }
}

TEST(GifWriterTest, InconsistentImagesGiveNothing) {
    GifImage gif;
    gif.width = 2;
    gif.height = 2;
    gif.palette = {{0, 0, 0}};
    // The writer returns no bytes when there are no frames, when a frame has 3 indices for 2×2
    // pixels, or when index 1 is beyond a one-entry palette.
    EXPECT_TRUE(EncodeGif(gif).empty()); // no frames
    gif.frames.push_back({{0, 0, 0}, 5});
    EXPECT_TRUE(EncodeGif(gif).empty()); // short frame
    gif.frames[0].indices = {0, 0, 0, 1};
    EXPECT_TRUE(EncodeGif(gif).empty()); // index outside the palette
}

TEST(CTPictureTest, AnimatedGifPlaysAndStillImagesShow) {
    const std::vector<QImage> frames = {Pattern(16, 16, 1), Pattern(16, 16, 2)};
    const std::vector<std::uint8_t> bytes = EncodeGif(Encodable(frames));
    CTPicture picture;
    ASSERT_TRUE(
        picture.Load(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    EXPECT_TRUE(picture.animated());
    // Drawing an animated picture starts playback, and Stop ends it.
    picture.Draw();
    EXPECT_TRUE(picture.playing());
    picture.Stop();
    EXPECT_FALSE(picture.playing());

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Pattern(10, 8, 0).save(&buffer, "PNG");
    // A PNG loads as a still picture of its own size, and a GIF header followed by garbage fails
    // to load.
    ASSERT_TRUE(picture.Load(png));
    EXPECT_FALSE(picture.animated());
    EXPECT_EQ(picture.pixmap().size(), QSize(10, 8));
    EXPECT_FALSE(picture.Load(QByteArray("GIF89a broken")));
}

TEST(CScrollBitmapWndTest, ScrollBarsOnlyWhereThePictureIsLarger) {
    CScrollBitmapWnd view;
    view.resize(200, 150);
    view.show();
    QPixmap wide(600, 100);
    wide.fill(Qt::red);
    view.SetBitmap(wide);
    // The brief wait lets the view lay out its scroll bars before they are checked.
    QTest::qWait(1);
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.horizontalScrollBar()->singleStep(), 5);
    // The scroll value is clamped, so the offset stops at the picture's width minus the viewport's
    // width; a file that does not exist makes SetBitmap return false.
    view.horizontalScrollBar()->setValue(100000);
    EXPECT_EQ(view.offset().x(), 600 - view.viewport()->width());
    EXPECT_FALSE(view.SetBitmap(QString("/nonexistent/help.jpg")));
}

} // namespace
} // namespace cpe
