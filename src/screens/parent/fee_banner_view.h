#pragma once

// One fee warning over a child's tab: orange for a fee due today, red for a late one; it offers no action.

#include "services/rules/fee_banners.h"
#include "widgets/notice.h"

class FeeBannerView : public Notice {
    Q_OBJECT

public:
    explicit FeeBannerView(const feeBanner::FeeBanner& banner, QWidget* parent = nullptr);

    const feeBanner::FeeBanner& banner() const { return m_banner; }

private:
    feeBanner::FeeBanner m_banner;
};
