#pragma once

// A form field: label above, hint inside, optional prefix icon, error text under it. Validation
// runs on submit (validate()); the password variant has an eye button that shows the text.

#include <QLineEdit>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class UniversalIcon;
struct IconData;

class TextField : public QWidget {
    Q_OBJECT

public:
    // Returns the error to show, or an empty text when the value is fine.
    using Validator = std::function<QString(const QString&)>;

    // `editName` becomes the line edit's objectName (e.g. "emailLineEdit").
    explicit TextField(const QString& label, const QString& editName = {}, QWidget* parent = nullptr);
    // A page's search box: the hint inside (also its accessible name, without a closing ellipsis), a
    // magnifier before the text and the "Cancella ricerca" button after it.
    static TextField* searchBox(const QString& editName, const QString& hint, QWidget* parent);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString& text) { m_edit->setText(text); }
    QString label() const;

    void setHint(const QString& hint);
    void setPrefixIcon(char32_t materialCodePoint);
    // Any stored glyph (a class's emoji) in its own colour.
    void setPrefixIcon(const IconData& glyph, const QColor& colour);
    // Fixed grey text drawn after the typed text (e.g. "@scuola.it"); not part of text(). Screen readers
    // hear it as the field's description.
    void setSuffix(const QString& suffix);
    QString suffix() const;
    // Hides the text and adds the eye toggle ("Mostra password" / "Nascondi password").
    void setPassword(bool password);
    bool isPasswordVisible() const { return m_edit->echoMode() == QLineEdit::Normal; }
    // A clear button at the end, shown only while the field holds text; `name` is its tooltip and
    // accessible name ("Cancella ricerca").
    void setClearable(const QString& name);
    QToolButton* clearButton() const { return m_clear; }
    void setReadOnly(bool readOnly);
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    // Runs the validator and shows or clears its error; true when valid.
    bool validate();
    // Validates every field (all show their errors) and tells whether all are valid. Otherwise the
    // first invalid one, in the list's order, is scrolled into view (inside its scroll area) and focused.
    static bool validateAll(const QList<TextField*>& fields);
    // The error under the field; it also describes the field to a screen reader.
    void setErrorText(const QString& error);
    QString errorText() const;
    QLabel* errorLabel() const { return m_error; }

    // Common validators.
    static Validator required(const QString& message);
    // Only an empty text fails: blanks count as filled (forms that store the text exactly as typed).
    static Validator filled(const QString& message);
    static Validator email(const QString& emptyMessage, const QString& invalidMessage);
    static Validator minLength(int length, const QString& message);

Q_SIGNALS:
    void textChanged(const QString& text);
    void returnPressed();
    // Read-only fields used as picker openers report clicks.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void describeEdit();

    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_error;
    static constexpr int prefixLeft = 14; // inside the field's border and padding
    static constexpr int prefixRoom = 30; // the icon and a gap before the text

    int trailingRoom() const; // the eye or clear button's width, when there is one
    void updateTextMargins();
    void placeSideWidgets();

    UniversalIcon* m_prefix = nullptr;
    QLabel* m_suffix = nullptr;
    QToolButton* m_eye = nullptr;
    QToolButton* m_clear = nullptr;
    Validator m_validator;
};
