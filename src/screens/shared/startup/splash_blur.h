#pragma once

// A Gaussian blur for the splash page's layers that are rendered once (the backdrop, the plane's
// shadow). Three box blurs approximate the Gaussian; large radii are blurred on a reduced copy.

#include <QImage>

namespace SplashBlur {

// The image blurred with standard deviation `sigma` (pixels); edges repeat the border pixels.
QImage gaussian(const QImage& image, qreal sigma);

} // namespace SplashBlur
