/*
 * Shows one fee banner as a tinted notice. The banner's urgency picks an orange or a red look and
 * the object name. Its text is both the notice's text and its accessible name.
 */
#include "screens/parent/fee_banner_view.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"

using namespace Qt::StringLiterals;

namespace {

NoticeLook bannerLook(bool today) {
    const QRgb accent = today ? Palette::orange500 : Palette::red500;
    NoticeLook look = Notice::tinted(accent, 0.1, 0.45);
    // Icon and text get their own colour, not the tint's accent: deep orange for a fee due today,
    // a darker red for a late one.
    look.icon = look.text = AppTheme::color(today ? Palette::deepOrange500 : Palette::red600);
    look.textStyle = TextStyle::body;
    look.textWeight = QFont::Bold;
    look.radius = 14;
    look.margins = {14, 12, 14, 12};
    return look;
}

} // namespace

FeeBannerView::FeeBannerView(const feeBanner::FeeBanner& banner, QWidget* parent)
    : Notice(banner.text, bannerLook(banner.urgency == feeBanner::Urgency::dueToday), parent)
    , m_banner(banner) {
    setObjectName(banner.urgency == feeBanner::Urgency::dueToday ? u"feeDueTodayBanner"_s
                                                                 : u"feeLateBanner"_s);
    setIcon(MaterialIcons::warning_amber);
    textLabel()->setObjectName(u"feeBannerLabel"_s);
    setAccessibleName(banner.text);
}
