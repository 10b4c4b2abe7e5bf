#include "screens/placeholder_screen.h"

#include "models/child_profile.h"
#include "models/school_class.h"
#include "theme/app_theme.h"
#include "widgets/themed_label.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PlaceholderScreen::PlaceholderScreen(QString screenClass, Arguments arguments, QWidget* parent)
    : QWidget(parent)
    , m_screenClass(std::move(screenClass))
    , m_arguments(std::move(arguments)) {
    setObjectName(m_screenClass);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 24);
    layout->setSpacing(16);

    auto* title = wrappedLabel(m_screenClass, AppTheme::titleLarge(), AppTheme::textDark, this);
    title->setObjectName(u"placeholderTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* note = themedLabel(u"Pagina in preparazione"_s, AppTheme::bodyMedium(), AppTheme::textGrey, this);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);

    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(m_form);
    layout->addStretch(1);
    render();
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

void PlaceholderScreen::setArgument(const QString& name, const QVariant& value) {
    for (auto& entry : m_arguments) {
        if (entry.first == name) {
            entry.second = value;
            render();
            return;
        }
    }
    m_arguments.append({name, value});
    render();
}

QString PlaceholderScreen::describe(const QVariant& value) {
    if (!value.isValid()) return u"nessuno"_s;
    if (value.canConvert<SchoolClass>() && value.metaType() == QMetaType::fromType<SchoolClass>()) {
        const auto schoolClass = value.value<SchoolClass>();
        return u"%1 (%2)"_s.arg(schoolClass.name, schoolClass.id);
    }
    if (value.metaType() == QMetaType::fromType<ChildProfile>()) {
        const auto child = value.value<ChildProfile>();
        return u"%1 (%2)"_s.arg(child.childInfo.fullName(), child.id);
    }
    if (value.metaType() == QMetaType::fromType<bool>()) return value.toBool() ? u"sì"_s : u"no"_s;
    return value.toString();
}

void PlaceholderScreen::render() {
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    for (const auto& [name, value] : std::as_const(m_arguments)) {
        auto* label = new QLabel(describe(value), this);
        label->setObjectName(u"argument_"_s + name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_form->addRow(name + u':', label);
    }
}
