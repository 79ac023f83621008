#include "skin_style.h"

#include <QPainterPath>
#include <QPolygonF>

// Window backgrounds, the menu, caption and page buttons, separators. Sizes are the pixel sizes of
// the windows and controls that show them (dialog units converted as the console does: 3/2
// horizontally, 13/8 vertically).
namespace skin {
namespace {

constexpr int kMainWidth = 1056;
constexpr int kMainHeight = 691;
constexpr int kBandHeight = 86;
constexpr int kMenuWidth = 137;
constexpr int kMenuTop = 158;
constexpr int kMenuHeight = 527;

void PaintMain(QPainter& p) {
    p.fillRect(QRectF(0, 0, kMainWidth, kBandHeight), kSlate);
    p.fillRect(QRectF(0, kBandHeight - 3, kMainWidth, 3), kAccent);
    DrawAppMark(p, QRectF(24, 20, 42, 42));
    p.setPen(kWhite);
    p.setFont(UiFont(22, true));
    p.drawText(QPointF(80, 42), "Korva CPE Assistant");
    // The subtitle is the window's own label, so it follows the language.
    p.fillRect(QRectF(0, kBandHeight, kMenuWidth, kMainHeight - kBandHeight), kGrey);
    p.fillRect(QRectF(kMenuWidth - 1, kBandHeight, 1, kMainHeight - kBandHeight), kLine);
    // A small fleet glyph above the menu: three units under one signal.
    for (int i = 0; i < 3; ++i) {
        DrawCpe(p, QPointF(42 + i * 26, 112), 0.55, kWhite);
    }
    p.setPen(Stroke(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(52, 95, 32, 20), 30 * 16, 120 * 16);
    p.setPen(Stroke(kLine, 1));
    p.drawLine(QPointF(16, 150), QPointF(kMenuWidth - 17, 150));
}

// The list's refresh button: a circular arrow in a rounded box, line drawing at 2-pixel stroke.
void PaintRefresh(QPainter& p, const QColor& box, const QColor& arrow) {
    RoundBox(p, QRectF(0, 0, 24, 24), box, 4);
    p.setPen(Stroke(arrow, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(6, 6, 12, 12);
    p.drawArc(ring, 60 * 16, 280 * 16);
    // The arrowhead at the arc's open end (upper right), pointing along the turn.
    QPainterPath head;
    head.moveTo(15.5, 3.5);
    head.lineTo(19.5, 7.0);
    head.lineTo(14.5, 9.0);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPath(head);
}

void PaintMenuBackground(QPainter& p) {
    p.fillRect(QRectF(kMenuWidth - 1, 0, 1, kMenuHeight), kLine);
}

void PaintMenuButton(QPainter& p, bool down) {
    if (!down) {
        return; // the calm state is the menu's own grey; the text carries the button
    }
    p.fillRect(QRectF(0, 1, 135, 44), kSlate);
    p.fillRect(QRectF(0, 1, 4, 44), kAccent);
}

void PaintCaptionButton(QPainter& p, const QString& kind) {
    p.setPen(Stroke(kWhite, 1.6));
    p.setBrush(Qt::NoBrush);
    const QPointF c(13, 8);
    if (kind == "close") {
        p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    } else if (kind == "min") {
        p.drawLine(c + QPointF(-5, 4), c + QPointF(5, 4));
    } else if (kind == "max") {
        p.drawRect(QRectF(c + QPointF(-5, -5), QSizeF(10, 10)));
    } else if (kind == "restore") {
        p.drawRect(QRectF(c + QPointF(-5, -2), QSizeF(7, 7)));
        p.drawPolyline(QPolygonF({c + QPointF(-2, -2), c + QPointF(-2, -5), c + QPointF(5, -5),
                                  c + QPointF(5, 2), c + QPointF(2, 2)}));
    } else {
        p.drawEllipse(c, 6, 6);
        p.setFont(UiFont(9, true));
        p.drawText(QRectF(7, 2, 12, 12), Qt::AlignCenter, "?");
    }
}

void PaintCloseOnGrey(QPainter& p, double w, double h) {
    p.setPen(Stroke(kSlateMid, 1.6));
    const QPointF c(w / 2, h / 2);
    const double r = std::min(w, h) / 2 - 3.5;
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

// Page buttons: one image serves every state, so the fill is a mid tone on which both the black
// normal text and the white hover/pressed text stay readable.
void PaintPageButton(QPainter& p, double w, double h, const QColor& fill) {
    RoundBox(p, QRectF(0.5, 0.5, w - 1, h - 1), fill);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(4, 1.5), QPointF(w - 4, 1.5));
}

// The "Operate" cell of the device lists: the page button with a settings mark (three sliders).
void PaintOperateButton(QPainter& p, double w, double h) {
    PaintPageButton(p, w, h, kSlateMid);
    const QColor white(255, 255, 255);
    const double left = w / 2 - 11, right = w / 2 + 11;
    const double knobs[] = {left + 15, left + 6, left + 12};
    for (int i = 0; i < 3; ++i) {
        const double y = h / 2 + (i - 1) * 5.5;
        p.setPen(Stroke(white, 1.6));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        p.setBrush(kSlateMid);
        p.setPen(Stroke(white, 1.6));
        p.drawEllipse(QPointF(knobs[i], y), 2.2, 2.2);
    }
}

struct Job {
    QString name;
    int width;
    int height;
    QColor background;
    Painter paint;
};

} // namespace

int WriteControls(const QString& dir) {
    std::vector<Job> jobs = {
        {"main_bk.jpg", kMainWidth, kMainHeight, kWhite, PaintMain},
        {"main_left_bk.jpg", kMenuWidth, kMenuHeight, kGrey, PaintMenuBackground},
        {"close_normal.bmp", 26, 16, kSlate, [](QPainter& p) { PaintCaptionButton(p, "close"); }},
        {"min_normal.bmp", 26, 16, kSlate, [](QPainter& p) { PaintCaptionButton(p, "min"); }},
        {"help_normal.bmp", 26, 16, kSlate, [](QPainter& p) { PaintCaptionButton(p, "help"); }},
        {"max_normal.bmp", 26, 16, kSlate, [](QPainter& p) { PaintCaptionButton(p, "max"); }},
        {"restore_normal.bmp", 26, 16, kSlate, [](QPainter& p) { PaintCaptionButton(p, "restore"); }},
        {"close_config.bmp", 22, 20, kGrey, [](QPainter& p) { PaintCloseOnGrey(p, 22, 20); }},
        {"close_wait.bmp", 17, 15, kGrey, [](QPainter& p) { PaintCloseOnGrey(p, 17, 15); }},
        {"line.bmp", 600, 1, kLine, [](QPainter&) {}},
        {"gray_line.bmp", 600, 1, QColor(200, 200, 200), [](QPainter&) {}},
        {"orange_line.bmp", 600, 2, kAccent, [](QPainter&) {}},
        {"btn_update_normal.bmp", 24, 24, kWhite, [](QPainter& p) { PaintRefresh(p, kGrey, kAccent); }},
        {"btn_update_down.bmp", 24, 24, kWhite, [](QPainter& p) { PaintRefresh(p, kAccent, kWhite); }},
        {"config_btn.bmp", 64, 22, kWhite, [](QPainter& p) { PaintOperateButton(p, 64, 22); }},
        {"btn_pie.bmp", 96, 30, kWhite, [](QPainter& p) { PaintPageButton(p, 96, 30, kSlateMid); }},
        {"btn_tab.bmp", 114, 30, kWhite, [](QPainter& p) { PaintPageButton(p, 114, 30, kSlateMid); }},
        {"btn_tab2.bmp", 114, 30, kWhite, [](QPainter& p) { PaintPageButton(p, 114, 30, kAccent); }},
        {"btn_pie2.bmp", 96, 30, kWhite, [](QPainter& p) { PaintPageButton(p, 96, 30, kAccent); }},
    };
    const char* menus[] = {"search",   "wireless",    "device", "user",
                           "adstragy", "admanagment", "active", "system"};
    for (const char* m : menus) {
        jobs.push_back({QString("bt_menu_%1_normal.bmp").arg(m), 135, 46, kGrey,
                        [](QPainter& p) { PaintMenuButton(p, false); }});
        jobs.push_back({QString("bt_menu_%1_down.bmp").arg(m), 135, 46, kGrey,
                        [](QPainter& p) { PaintMenuButton(p, true); }});
    }
    // Everyday actions in the accent, actions that interrupt devices in the calmer slate.
    const std::pair<const char*, QColor> pages[] = {
        {"btn_search.bmp", kAccent},    {"btn_add.bmp", kAccent},       {"btn_config.bmp", kAccent},
        {"btn_export.bmp", kAccent},    {"btn_delete.bmp", kSlateMid},  {"btn_reboot.bmp", kSlateMid},
        {"btn_restore.bmp", kSlateMid}, {"btn_upgrade.bmp", kSlateMid},
    };
    for (const auto& [name, fill] : pages) {
        const QColor colour = fill;
        jobs.push_back(
            {name, 120, 32, kWhite, [colour](QPainter& p) { PaintPageButton(p, 120, 32, colour); }});
    }
    int failed = 0;
    for (const Job& j : jobs) {
        failed += Write(dir, j.name, j.width, j.height, j.background, j.paint) ? 0 : 1;
    }
    return failed;
}

} // namespace skin
