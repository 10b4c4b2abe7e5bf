#include "screens/placeholder_screen.h"

#include "theme/app_theme.h"
#include "widgets/page_scaffold.h"
#include "widgets/themed_label.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PlaceholderScreen::PlaceholderScreen(const ScreenContext& context, Page page, Arguments arguments,
                                     QWidget* parent)
    : QWidget(parent)
    , m_screenClass(std::move(page.screenClass))
    , m_arguments(std::move(arguments)) {
    // The scaffold supplies the bar, and its pointer is kept so that title() can read back the
    // text the bar shows.
    PageScaffold scaffold(this, page.title, context, {.backArrow = page.backArrow});
    // Tests and the route table look the page up by the class it stands in for.
    setObjectName(m_screenClass);
    m_bar = scaffold.bar();

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 48, 24, 24);
    auto* note = themedLabel(u"In arrivo"_s, AppTheme::titleLarge(), AppTheme::textGrey, body);
    note->setObjectName(u"placeholderNote"_s);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);
    scaffold.setBody(body);
}

QString PlaceholderScreen::title() const {
    return m_bar->title();
}

QVariant PlaceholderScreen::argument(const QString& name) const {
    for (const auto& [key, value] : m_arguments)
        if (key == name) return value;
    return {};
}

bool PlaceholderScreen::hasArgument(const QString& name) const {
    for (const auto& entry : m_arguments)
        if (entry.first == name) return true;
    return false;
}

// A known name keeps its position and only its value changes; an unknown name is appended, so the
// list keeps the declared order followed by names added later.
void PlaceholderScreen::setArgument(const QString& name, const QVariant& value) {
    for (auto& entry : m_arguments) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_arguments.append({name, value});
}
