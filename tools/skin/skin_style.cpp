/*
 * Renders a Painter callback at scale 1 and 2 into files named name and name@2x, picking the
 * format from the extension. Stroke, UiFont and RoundBox give every picture the same pens, fonts
 * and flat boxes. DrawAppMark and DrawCpe draw reusable glyphs in their own coordinate frame,
 * saving and restoring the painter so the caller's pen, brush and transform are unchanged
 * afterwards.
 */
#include "skin_style.h"

#include <QFileInfo>
#include <QImageWriter>

namespace skin {

namespace {

bool WriteOne(const QString& path, int width, int height, double scale, const QColor& background,
              const Painter& paint) {
    // RGB32 has no alpha, so the background covers every pixel. A 50 x 16 image at scale 2.0
    // becomes 100 x 32.
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_RGB32);
    image.fill(background);
    {
        // The painter's scope closes before writing so all painting on the image has ended first.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling after the hints lets every painter work in logical coordinates.
        p.scale(scale, scale);
        paint(p);
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Qt's format name is "jpeg", so the "jpg" suffix is mapped; other suffixes are passed
    // lowercased.
    QImageWriter writer(path, suffix == "jpg" ? QByteArray("jpeg") : suffix.toLatin1());
    if (suffix == "jpg") {
        writer.setQuality(94);
    }
    return writer.write(image);
}

} // namespace

bool Write(const QString& dir, const QString& name, int width, int height, const QColor& background,
           const Painter& paint) {
    const QFileInfo info(name);
    const QString twin = info.completeBaseName() + "@2x." + info.suffix();
    const bool one = WriteOne(dir + "/" + name, width, height, 1.0, background, paint);
    // Both sizes are always attempted because each result is computed before they are combined.
    const bool two = WriteOne(dir + "/" + twin, width, height, 2.0, background, paint);
    return one && two;
}

QPen Stroke(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QFont UiFont(int pixelSize, bool bold, bool chinese) {
    QFont font(chinese ? "Noto Sans CJK SC" : "DejaVu Sans");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void RoundBox(QPainter& p, const QRectF& r, const QColor& fill, double radius) {
    // Save and restore keep the NoPen setting from leaking into the caller's later strokes.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void DrawAppMark(QPainter& p, const QRectF& r) {
    using namespace app_mark;
    p.save();
    // u maps grid units to pixels: a 64-pixel square gives u = 2 and a corner radius of 14.
    const double u = r.width() / kGrid;
    RoundBox(p, r, kSlate, kCorner * u);
    p.translate(r.topLeft());
    p.scale(u, u);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(kAccent, kMastStroke));
    // A radio mast with its waves: the console's subject in one glyph.
    p.drawLine(QPointF(kMastX, kMastTop), QPointF(kMastX, kMastBottom));
    p.drawLine(QPointF(kFootLeft, kMastBottom), QPointF(kFootRight, kMastBottom));
    p.setPen(Stroke(kWhite, kWaveStroke));
    for (const Wave& w : kWaves) {
        // Qt arcs take sixteenths of a degree, so a 30-degree start becomes 480 and a 120-degree
        // span becomes 1920.
        p.drawArc(QRectF(kMastX - w.radius, kWaveCentreY - w.radius, 2 * w.radius, 2 * w.radius),
                  qRound(w.startDegrees * 16), qRound(w.spanDegrees * 16));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(kMastX, kLampY), kLampRadius, kLampRadius);
    p.restore();
}

// top is the body's top centre, since the body spans x -14..14. Scaling by s also scales pen
// widths.
void DrawCpe(QPainter& p, const QPointF& top, double s, const QColor& body) {
    p.save();
    p.translate(top);
    p.scale(s, s);
    // Outdoor unit: a slim panel with a status light, clamped to a mast.
    p.setPen(Stroke(kSlate, 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-14, 0, 28, 52), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(0, 44), 2.5, 2.5);
    p.setPen(Stroke(kSlateSoft, 1.5));
    p.drawLine(QPointF(-7, 10), QPointF(7, 10));
    p.drawLine(QPointF(-7, 16), QPointF(7, 16));
    p.restore();
}

} // namespace skin
