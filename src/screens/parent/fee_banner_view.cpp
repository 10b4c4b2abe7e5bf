#include "screens/parent/fee_banner_view.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

FeeBannerView::FeeBannerView(const fee_banner::FeeBanner& banner, QWidget* parent)
    : QWidget(parent)
    , m_banner(banner) {
    const bool today = banner.urgency == fee_banner::Urgency::dueToday;
    setObjectName(today ? u"feeDueTodayBanner"_s : u"feeLateBanner"_s);
    const QRgb accent = today ? Palette::orange500 : Palette::red500;
    const QColor text = AppTheme::color(today ? Palette::deepOrange500 : Palette::red600);
    Style::surface(this, {.background = AppTheme::withOpacity(accent, 0.1),
                          .radius = 14,
                          .border = AppTheme::withOpacity(accent, 0.45)});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::warning_amber), text, 24, this), 0,
                   Qt::AlignTop);
    m_text = wrappedLabel(banner.text, AppTheme::font(TextStyle::body, QFont::Bold), text, this);
    m_text->setObjectName(u"feeBannerLabel"_s);
    row->addWidget(m_text, 1);
    setAccessibleName(banner.text);
}

QString FeeBannerView::text() const {
    return m_text->text();
}
