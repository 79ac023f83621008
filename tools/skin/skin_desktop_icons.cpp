/*
 * Writes the application mark into a hicolor icon-theme tree under the given folder. Each fixed
 * size gets a PNG from AppIconImage, and one scalable SVG is built as text from the same app_mark
 * numbers that DrawAppMark paints with. MarkSvg mirrors that painter drawing in SVG terms: a slate
 * rounded square, the accent mast and foot, white wave arcs and the accent lamp. Failures are
 * counted instead of stopping, so one unwritable size does not block the others.
 */
#include "skin_style.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace skin {
namespace {

// Each size gets its own "NxN" folder, so the PNG count equals this array's length.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Fixed notation with three decimals turns 16 into "16.000" and never falls back to exponent form
// inside SVG coordinates.
QString Num(double v) {
    return QString::number(v, 'f', 3);
}

// A point of a circle around the wave centre, angles as the painter takes them (counter-clockwise
// from three o'clock, y growing downwards).
QString ArcPoint(double radius, double degrees) {
    using namespace app_mark;
    const double a = degrees * std::numbers::pi / 180.0;
    // Sine is subtracted because screen y grows downward. For radius 6 at 30 degrees, x is 16 +
    // 5.196 = "21.196" and y is 12 - 3 = "9.000".
    return Num(kMastX + radius * std::cos(a)) + " " + Num(kWaveCentreY - radius * std::sin(a));
}

QString MarkSvg() {
    using namespace app_mark;
    auto rgb = [](const QColor& c) { return c.name(QColor::HexRgb); };
    QString waves;
    // The large-arc flag stays 0 because both listed spans (120 and 110 degrees) are under 180.
    for (const Wave& w : kWaves) {
        // Counter-clockwise on screen is SVG's negative sweep.
        waves += QString("  <path d=\"M %1 A %2 %2 0 0 0 %3\" stroke=\"%4\" stroke-width=\"%5\"/>\n")
                     .arg(ArcPoint(w.radius, w.startDegrees), Num(w.radius),
                          ArcPoint(w.radius, w.startDegrees + w.spanDegrees), rgb(kWhite), Num(kWaveStroke));
    }
    // The first arg call fills %1 to %9, and the second call fills the remaining %10 with the mast
    // stroke width.
    return QString(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
               "  <rect width=\"%1\" height=\"%1\" rx=\"%2\" fill=\"%3\"/>\n"
               "  <g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
               "  <path d=\"M %4 %5 V %6 M %7 %6 H %8\" stroke=\"%9\" stroke-width=\"%10\"/>\n")
               .arg(Num(kGrid), Num(kCorner), rgb(kSlate), Num(kMastX), Num(kMastTop), Num(kMastBottom),
                    Num(kFootLeft), Num(kFootRight), rgb(kAccent))
               .arg(Num(kMastStroke)) +
           waves +
           QString("  </g>\n  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n</svg>\n")
               .arg(Num(kMastX), Num(kLampY), Num(kLampRadius), rgb(kAccent));
}

} // namespace

int WriteDesktopIcons(const QString& dir, const QString& name) {
    int failed = 0;
    for (int size : kThemeSizes) {
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
        // If mkpath fails, the short-circuit skips the save. A missing folder and a failed save
        // each count as one failure.
        failed += QDir().mkpath(folder) && AppIconImage(size).save(folder + "/" + name + ".png") ? 0 : 1;
    }
    const QString scalable = dir + "/hicolor/scalable/apps";
    QFile svg(scalable + "/" + name + ".svg");
    // Truncate makes a rerun replace any longer file left from an earlier run.
    if (QDir().mkpath(scalable) && svg.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed += svg.write(MarkSvg().toUtf8()) > 0 ? 0 : 1;
    } else {
        ++failed;
    }
    // The total is between 0 and 9: eight PNG sizes plus the SVG.
    return failed;
}

} // namespace skin
