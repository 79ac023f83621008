/*
 * Paints small illustrations: the language-free bridge finish picture, and the bridge and web
 * button marks in an English and a Chinese version. Words holds the label strings and the flag
 * that picks the font; Label draws word-wrapped text with it. WritePictures hands each painter to
 * Write, which adds the @2x copy.
 */
#include "skin_style.h"

#include <QPainterPath>

// Illustrations: the bridge wizard's finish picture, the bridge and web marks (the bridge and
// status pages' buttons). Language-dependent
// pictures come in an English ("other") and a Chinese version.
namespace skin {
namespace {

struct Words {
    bool chinese;
    QString ap, station, web, bridge;
};

const Words kEnglish{false, "Access point", "Station", "Web", "Bridge"};
const Words kChinese{true, "接入点", "客户端", "网页", "桥接"};

void Label(QPainter& p, const QRectF& r, const QString& text, const Words& w, int size = 13,
           bool bold = false, const QColor& colour = kInk, int flags = Qt::AlignCenter) {
    p.setPen(colour);
    p.setFont(UiFont(size, bold, w.chinese));
    p.drawText(r, flags | Qt::TextWordWrap, text);
}

// Two masts at x 110 and 370 carry units at scale 0.9, joined by an accent curve over a green disc
// with a white tick.
void PaintBridgeFinish(QPainter& p) {
    p.setPen(Stroke(kLine, 2));
    p.drawLine(QPointF(40, 236), QPointF(440, 236));
    for (double x : {110.0, 370.0}) {
        p.setPen(Stroke(kSlateMid, 4));
        p.drawLine(QPointF(x, 110), QPointF(x, 236));
        DrawCpe(p, QPointF(x - 12, 90), 0.9, kWhite);
    }
    p.setPen(Stroke(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath link;
    link.moveTo(130, 100);
    link.cubicTo(190, 60, 290, 60, 350, 100);
    p.drawPath(link);
    // A 68 x 68 box with radius 34 is a full circle centred at (240, 154).
    RoundBox(p, QRectF(206, 120, 68, 68), kOnline, 34);
    p.setPen(Stroke(kWhite, 6));
    p.drawPolyline(QList<QPointF>{{223, 155}, {236, 168}, {258, 140}});
}

// The bridge page's "Operate" button: two linked rings and the word, 50 x 16.
void PaintBridgeMark(QPainter& p, const Words& w) {
    RoundBox(p, QRectF(0.5, 0.5, 49, 15), kSlateMid, 3);
    p.setPen(Stroke(kWhite, 1.3));
    p.setBrush(Qt::NoBrush);
    // The two rings are radius 3 with centres 4 apart, so they overlap like chain links.
    p.drawEllipse(QPointF(7, 8), 3, 3);
    p.drawEllipse(QPointF(11, 8), 3, 3);
    Label(p, QRectF(15, 0, 34, 16), w.bridge, w, 9, true, kWhite);
}

void PaintWebMark(QPainter& p, const Words& w) {
    RoundBox(p, QRectF(0.5, 0.5, 71, 21), kSlateMid);
    p.setPen(Stroke(kWhite, 1.4));
    p.setBrush(Qt::NoBrush);
    // The globe is a radius-6 circle, a 6 x 12 ellipse as meridian, and an equator spanning x
    // 7..19, exactly the circle's width.
    p.drawEllipse(QPointF(13, 11), 6, 6);
    p.drawEllipse(QRectF(10, 5, 6, 12));
    p.drawLine(QPointF(7, 11), QPointF(19, 11));
    Label(p, QRectF(22, 0, 48, 22), w.web, w, 12, true, kWhite);
}

} // namespace

// The result is 0 to 5: the finish picture plus two marks for each language.
int WritePictures(const QString& dir) {
    int failed = 0;
    // PaintBridgeFinish takes no Words, so it is passed directly as the Painter.
    failed += Write(dir, "bridge_finish.jpg", 480, 280, kWhite, PaintBridgeFinish) ? 0 : 1;
    for (const Words* w : {&kEnglish, &kChinese}) {
        const QString lang = w->chinese ? "chinese" : "other";
        failed += Write(dir, "bridge_" + lang + ".bmp", 50, 16, kWhite,
                        [w](QPainter& p) { PaintBridgeMark(p, *w); })
                      ? 0
                      : 1;
        failed +=
            Write(dir, "web_" + lang + ".bmp", 72, 22, kWhite, [w](QPainter& p) { PaintWebMark(p, *w); }) ? 0
                                                                                                          : 1;
    }
    return failed;
}

} // namespace skin
