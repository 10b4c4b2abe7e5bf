#include "widgets/user_text.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

QString buttonText(const QString& userText) {
    QString text = userText;
    return text.replace(u'&', u"&&"_s);
}

void setUserText(QAbstractButton* button, const QString& userText) {
    button->setText(buttonText(userText));
    // A name set before would no longer follow the text.
    button->setAccessibleName(QString());
}
