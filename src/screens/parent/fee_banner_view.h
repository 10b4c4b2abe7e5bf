#pragma once

// One fee warning over a child's tab: orange for a fee due today, red for a late one; it offers no action.

#include "services/rules/fee_banners.h"
#include "widgets/notice.h"

class FeeBannerView : public Notice {
    Q_OBJECT

public:
    explicit FeeBannerView(const fee_banner::FeeBanner& banner, QWidget* parent = nullptr);

    const fee_banner::FeeBanner& banner() const { return m_banner; }

private:
    fee_banner::FeeBanner m_banner;
};
