/*
 * Blurs an image with a Gaussian approximated by three successive box blurs, each run
 * horizontally, then vertically on a transposed copy. boxSizes picks the three box widths from
 * sigma. gaussian copies the pixels into a flat buffer and runs boxPass and transpose in turn for
 * each box. When sigma is above 4, it blurs a scaled-down copy and scales the result back up.
 */
#include "screens/shared/startup/splash_blur.h"

#include <QtMath>
#include <array>
#include <vector>

namespace {

// Widths of three boxes whose successive blurs approach a Gaussian of `sigma`.
std::array<int, 3> boxSizes(qreal sigma) {
    const int n = 3;
    // The largest odd width not above the ideal sqrt(12σ²/3 + 1); for sigma 2 this is sqrt(17) ≈
    // 4.12, floored to 4 and made odd as 3.
    int lower = int(std::floor(std::sqrt(12 * sigma * sigma / n + 1)));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    // How many of the three boxes use the narrower width so the combined variance matches sigma;
    // for sigma 2, (48 − 27 − 36 − 9) / −16 = 1.5, rounded to 2, giving widths {3, 3, 5}.
    const qreal ideal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int m = qRound(ideal);
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One horizontal box pass of radius r over premultiplied ARGB rows (transposed by the caller for columns).
void boxPass(const std::vector<QRgb>& in, std::vector<QRgb>& out, int width, int height, int r) {
    const qreal scale = 1.0 / (2 * r + 1);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = in.data() + size_t(y) * width;
        QRgb* target = out.data() + size_t(y) * width;
        qint64 a = 0, red = 0, g = 0, b = 0;
        auto at = [&](int x) { return row[qBound(0, x, width - 1)]; };
        // Primes the running sums with the window centred on x = 0; indices outside the row are
        // clamped, so the border pixel is repeated.
        for (int x = -r; x <= r; ++x) {
            const QRgb c = at(x);
            a += qAlpha(c), red += qRed(c), g += qGreen(c), b += qBlue(c);
        }
        for (int x = 0; x < width; ++x) {
            target[x] = qRgba(int(red * scale + 0.5), int(g * scale + 0.5), int(b * scale + 0.5),
                              int(a * scale + 0.5));
            // Slides the window one pixel right by adding the pixel entering at x + r + 1 and
            // dropping the one leaving at x − r, so each pixel costs constant work whatever r is.
            const QRgb add = at(x + r + 1), drop = at(x - r);
            a += qAlpha(add) - qAlpha(drop);
            red += qRed(add) - qRed(drop);
            g += qGreen(add) - qGreen(drop);
            b += qBlue(add) - qBlue(drop);
        }
    }
}

// Writes column-major into `out`, so its rows are the input's columns; a horizontal pass over it
// with width and height swapped blurs vertically.
void transpose(const std::vector<QRgb>& in, std::vector<QRgb>& out, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(x) * height + y] = in[size_t(y) * width + x];
}

} // namespace

namespace SplashBlur {

QImage gaussian(const QImage& source, qreal sigma) {
    // A null image or a non-positive sigma returns the source unchanged, not converted.
    if (source.isNull() || sigma <= 0) return source;
    // Averaging premultiplied pixels keeps the colour of transparent pixels from bleeding into the
    // blur.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize full = image.size();
    // Blur a reduced copy when the radius is large: the result is smooth anyway.
    const qreal reduction = sigma > 4 ? sigma / 4 : 1;
    if (reduction > 1)
        image = image.scaled(qMax(1, qRound(full.width() / reduction)),
                             qMax(1, qRound(full.height() / reduction)), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    // Never above 4 after the reduction; sigma 12 gives reduction 3 and s = 4.
    const qreal s = sigma / reduction;
    int width = image.width(), height = image.height();
    std::vector<QRgb> a(size_t(width) * height), b(a.size());
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(line, line + width, a.begin() + qsizetype(y) * width);
    }
    for (const int box : boxSizes(s)) {
        // Box widths are odd, so a width of 5 gives radius 2.
        const int r = (box - 1) / 2;
        boxPass(a, b, width, height, r);
        transpose(b, a, width, height);
        boxPass(a, b, height, width, r);
        transpose(b, a, height, width);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::copy(a.begin() + qsizetype(y) * width, a.begin() + qsizetype(y + 1) * width,
                  reinterpret_cast<QRgb*>(result.scanLine(y)));
    // Returns the image at the source's size even when a reduced copy was blurred.
    if (reduction > 1) result = result.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}

} // namespace SplashBlur
