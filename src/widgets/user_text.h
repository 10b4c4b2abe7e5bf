#pragma once

// The one rule for text a person typed (a child's or a class's name, a file name) shown on a button, a
// radio button or a tick box: an "&" in it stays a letter. Left as it is, Qt would take it for the mark of
// a keyboard shortcut, drop it from the text and from the spoken name ("A&B" read "AB").

#include <QString>

class QAbstractButton;

// The text to give a button for `userText`.
QString buttonText(const QString& userText);
// Sets `userText` as the button's text; its spoken name follows the text, "&" included.
void setUserText(QAbstractButton* button, const QString& userText);
