/*
 * Paints the install-help picture on a 900 x 590 logical canvas in two languages. It draws a title
 * with an accent underline, a wiring diagram on a grey band standing for the segment, and three
 * numbered step cards beneath it. HelpWords carries every string plus the chinese flag, and each
 * text helper takes it so the matching font is chosen. Positions are fixed numbers chosen to fit
 * each other: the band ends at y 336 and the cards start at 352, so moving one element means
 * rechecking its neighbours.
 */
#include "skin_style.h"

#include <QPainterPath>

// The install help pictures: how to wire the injector, the PC and the CPE on one segment, give
// the PC an address in the devices' subnet and open the console's ports in the firewall. One
// English ("other") and one Chinese version; the page shows the whole picture without scrolling.
namespace skin {
namespace {

// These are logical pixels; Write also renders a doubled @2x copy.
constexpr int kWidth = 900;
constexpr int kHeight = 590;

struct Step {
    QString heading, body, command;
};

// The chinese flag picks both the UI font and the output file name.
struct HelpWords {
    bool chinese;
    QString title, pc, injector, cpe, lanCable, outdoorCable, power, lan, poe, segment;
    // There are exactly three steps, matching the three cards laid out in PaintInstallHelp.
    Step steps[3];
};

// An empty command string leaves a card without the dark command strip.
const HelpWords kEnglish{
    false,
    "Installing a CPE",
    "PC",
    "PoE injector or PoE switch",
    "CPE on the mast",
    "Ethernet cable",
    "Outdoor cable, up to 100 m",
    "Power",
    "LAN",
    "PoE",
    "One Ethernet segment: no router between the PC and the CPE",
    {{"Wire it",
      "PC to the LAN port, CPE to the PoE port. Plug in the power: the CPE starts within a minute.", ""},
     {"Set the PC's address",
      "Give the PC a fixed address in the devices' subnet, for example 192.168.1.100 / 255.255.255.0 for "
      "devices at 192.168.1.x. \"System tool\" lists the PC's addresses.",
      ""},
     {"Open the firewall",
      "Allow UDP ports 9785-9788 in and out, then press \"Search\" on \"Device status\":",
      "sudo ufw allow 9785:9788/udp"}}};

const HelpWords kChinese{
    true,
    "安装 CPE",
    "电脑",
    "PoE 供电器或 PoE 交换机",
    "立杆上的 CPE",
    "网线",
    "室外网线，最长 100 米",
    "电源",
    "LAN",
    "PoE",
    "同一个以太网段：电脑和 CPE 之间不经过路由器",
    {{"接线", "电脑接供电器的 LAN 口，CPE 接 PoE 口。接通电源，CPE 约一分钟内启动。", ""},
     {"设置电脑地址",
      "给电脑设置与设备同一网段的固定地址，例如设备为 192.168.1.x 时用 192.168.1.100 / "
      "255.255.255.0。“系统工具”页列出电脑的地址。",
      ""},
     {"放行防火墙", "允许 UDP 端口 9785-9788 的收发，然后在“设备状态”页点击“搜索”：",
      "sudo ufw allow 9785:9788/udp"}}};

void Text(QPainter& p, const QRectF& r, const QString& text, const HelpWords& w, int size, bool bold,
          const QColor& colour, int flags = Qt::AlignCenter) {
    p.setPen(colour);
    p.setFont(UiFont(size, bold, w.chinese));
    // Word wrap is always added so long strings wrap inside r; flags supply only the alignment.
    p.drawText(r, flags | Qt::TextWordWrap, text);
}

void Cable(QPainter& p, const QPainterPath& path, const QColor& colour) {
    // With no brush, a curved cable path is drawn as a line and not filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(colour, 3));
    p.drawPath(path);
}

// o is the top-left corner. The 110 x 72 monitor has an 8-pixel screen inset, the stand reaches y
// + 86, and an accent polyline is drawn on the screen.
void Pc(QPainter& p, const QPointF& o) {
    p.setPen(Stroke(kSlate, 2));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(o.x(), o.y(), 110, 72), 4, 4);
    p.setBrush(kWhite);
    p.drawRect(QRectF(o.x() + 8, o.y() + 8, 94, 56));
    p.drawLine(QPointF(o.x() + 55, o.y() + 72), QPointF(o.x() + 55, o.y() + 84));
    p.drawLine(QPointF(o.x() + 30, o.y() + 86), QPointF(o.x() + 80, o.y() + 86));
    p.setPen(Stroke(kAccent, 2));
    p.drawPolyline(QList<QPointF>{{o.x() + 20, o.y() + 50},
                                  {o.x() + 50, o.y() + 22},
                                  {o.x() + 64, o.y() + 36},
                                  {o.x() + 90, o.y() + 18}});
}

// The injector box with its two ports; the port names sit under the box, clear of the power lead
// that leaves the box at its right end.
void Injector(QPainter& p, const QRectF& box, const HelpWords& w) {
    p.setPen(Stroke(kSlate, 2));
    p.setBrush(kWhite);
    p.drawRoundedRect(box, 6, 6);
    for (int i = 0; i < 2; ++i) {
        // With the box at x 300, the LAN port spans 320..354 and the PoE port 384..418. Each label
        // is 60 wide and centred under its port.
        const QRectF port(box.x() + 20 + i * 64, box.y() + 17, 34, 22);
        p.setPen(Stroke(kSlate, 2));
        p.setBrush(i == 0 ? kGrey : kAccentSoft);
        p.drawRect(port);
        Text(p, QRectF(port.center().x() - 30, box.bottom() + 4, 60, 18), i == 0 ? w.lan : w.poe, w, 12, true,
             i == 0 ? kSlate : kAccentDark);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kOnline);
    p.drawEllipse(QPointF(box.x() + 12, box.y() + 10), 3, 3);
}

void PaintDiagram(QPainter& p, const HelpWords& w) {
    // The segment: one light band behind everything that must share it.
    RoundBox(p, QRectF(24, 84, 852, 252), kGrey, 8);
    Text(p, QRectF(40, 92, 600, 20), w.segment, w, 13, false, kSlateMid, Qt::AlignLeft | Qt::AlignVCenter);

    Pc(p, QPointF(48, 170));
    Text(p, QRectF(38, 262, 130, 22), w.pc, w, 14, true, kInk);

    const QRectF box(300, 184, 150, 56);
    Text(p, QRectF(250, 150, 250, 24), w.injector, w, 14, true, kInk);
    Injector(p, box, w);

    QPainterPath lan;
    // The cable runs from the PC's right edge (48 + 110 = 158) to the LAN port's centre (300 + 37
    // = 337).
    lan.moveTo(158, 212);
    lan.lineTo(box.x() + 37, 212);
    Cable(p, lan, kSlate);
    Text(p, QRectF(160, 188, 136, 20), w.lanCable, w, 12, false, kSlateMid);

    // Power adapter below the right end of the box.
    const double lead = box.right() - 16;
    // The lead sits at 450 - 16 = 434, just right of the PoE label, which ends at 431.
    QPainterPath power;
    power.moveTo(lead, box.bottom());
    power.lineTo(lead, 292);
    Cable(p, power, kSlateMid);
    p.setPen(Stroke(kSlate, 2));
    p.setBrush(kWhite);
    // The adapter is centred on the lead, spanning 416..452 horizontally and 292..316 vertically.
    p.drawRoundedRect(QRectF(lead - 18, 292, 36, 24), 4, 4);
    Text(p, QRectF(lead + 24, 292, 120, 24), w.power, w, 12, false, kSlateMid,
         Qt::AlignLeft | Qt::AlignVCenter);

    // Mast with the unit on the right; the outdoor cable climbs to it.
    p.setPen(Stroke(kSlateMid, 5));
    p.drawLine(QPointF(760, 118), QPointF(760, 300));
    p.setPen(Stroke(kSlateMid, 3));
    p.drawLine(QPointF(730, 300), QPointF(790, 300));
    // At scale 1.2 the unit's body spans x 721..755 and y 128..190, just left of the mast at x
    // 760.
    DrawCpe(p, QPointF(738, 128), 1.2, kWhite);
    p.setPen(Stroke(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        // Angles are in sixteenths of a degree, so each arc runs from 120 to 220 degrees, facing
        // left. The rectangles all share the centre (700, 155) and grow by 12 on each side per
        // ring.
        p.drawArc(QRectF(700 - i * 12, 140 - i * 12, i * 24, i * 24 + 30), 120 * 16, 100 * 16);
    }
    QPainterPath poe;
    // The cable starts at the PoE port's centre x, 401, near its top edge, and ends just below the
    // unit's body.
    poe.moveTo(box.x() + 101, 200);
    poe.cubicTo(520, 120, 640, 250, 738, 192);
    Cable(p, poe, kAccent);
    Text(p, QRectF(520, 222, 190, 20), w.outdoorCable, w, 12, false, kAccentDark);
    Text(p, QRectF(680, 308, 160, 22), w.cpe, w, 14, true, kInk);
}

// The 28 x 28 box with radius 14 makes a round number badge. The body text area ends 8 above the
// card bottom, so it overlaps the command strip at bottom - 46..bottom - 16, and body text must
// stay short enough to clear it.
void PaintStep(QPainter& p, const QRectF& card, int number, const Step& step, const HelpWords& w) {
    p.setPen(Stroke(kLine, 1));
    p.setBrush(kWhite);
    p.drawRoundedRect(card, 6, 6);
    RoundBox(p, QRectF(card.x() + 16, card.y() + 16, 28, 28), kAccent, 14);
    Text(p, QRectF(card.x() + 16, card.y() + 16, 28, 28), QString::number(number), w, 15, true, kWhite);
    Text(p, QRectF(card.x() + 54, card.y() + 16, card.width() - 66, 28), step.heading, w, 15, true, kSlate,
         Qt::AlignLeft | Qt::AlignVCenter);
    const QRectF body(card.x() + 16, card.y() + 56, card.width() - 32, card.height() - 64);
    Text(p, body, step.body, w, 14, false, kInk, Qt::AlignLeft | Qt::AlignTop);
    if (!step.command.isEmpty()) {
        const QRectF command(card.x() + 16, card.bottom() - 46, card.width() - 32, 30);
        RoundBox(p, command, kSlate, 4);
        // The command is the same in both languages, so a fixed monospace font is used instead of
        // UiFont.
        QFont mono("DejaVu Sans Mono");
        mono.setPixelSize(13);
        p.setFont(mono);
        p.setPen(kWhite);
        p.drawText(command, Qt::AlignCenter, step.command);
    }
}

void PaintInstallHelp(QPainter& p, const HelpWords& w) {
    Text(p, QRectF(28, 20, 600, 34), w.title, w, 22, true, kSlate, Qt::AlignLeft | Qt::AlignVCenter);
    p.fillRect(QRectF(28, 58, 48, 3), kAccent);
    PaintDiagram(p, w);
    constexpr double kTop = 352;
    constexpr double kGap = 16;
    // Width is (900 - 48 - 32) / 3 ≈ 273.3, so the cards start at 24, 313.3 and 602.7, and the
    // last ends at 876, in line with the band. Each card is 590 - 352 - 20 = 218 tall.
    const double width = (kWidth - 2 * 24 - 2 * kGap) / 3;
    for (int i = 0; i < 3; ++i) {
        const QRectF card(24 + i * (width + kGap), kTop, width, kHeight - kTop - 20);
        PaintStep(p, card, i + 1, w.steps[i], w);
    }
}

} // namespace

int WriteHelpPictures(const QString& dir) {
    int failed = 0;
    // The lambda copies the pointer, which refers to a namespace-scope constant that outlives the
    // call.
    for (const HelpWords* w : {&kEnglish, &kChinese}) {
        const QString name = w->chinese ? "help_chinese.jpg" : "help_other.jpg";
        failed +=
            Write(dir, name, kWidth, kHeight, kWhite, [w](QPainter& p) { PaintInstallHelp(p, *w); }) ? 0 : 1;
    }
    // The result is 0 to 2; a language counts once whether its 1x or its 2x file failed.
    return failed;
}

} // namespace skin
