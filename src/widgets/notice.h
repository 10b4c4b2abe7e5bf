#pragma once

// A notice inside a page or sheet: an optional icon, an optional bold title over a wrapped text, and an
// optional action at its end, on a tinted, rounded surface. The look comes from an accent colour of the
// theme (a tint of it fills the surface and frames it, the icon takes it) or from one of the named tones.
//
//   auto* tip = new Notice(u"Puoi aggiornare i tuoi dati in qualsiasi momento."_s,
//                          Notice::tinted(AppTheme::primary), page);
//   tip->setIcon(MaterialIcons::info_outline);
//   auto* note = new Notice(u"Nessun IBAN impostato."_s, Notice::warning(), sheet);
//   connect(note->setAction(u"Profilo Scuola"_s), &QPushButton::clicked, this, &Sheet::openProfile);
//
// The texts are plain text; the action is named by its text. A page that finds its notices by type may
// derive one (a fee banner) that only sets its look and names in the constructor.

#include "theme/text_style.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

struct NoticeLook {
    QColor background;
    QColor border; // none: no frame
    QColor icon;
    QColor text;
    TextStyle textStyle = TextStyle::footnote;
    int textWeight = -1; // the style's own
    int radius = 16;
    QMargins margins{16, 14, 16, 14};
};

class Notice : public QWidget {
    Q_OBJECT

public:
    // The accent at a light tint, framed by a stronger one; the icon in the accent, the text dark.
    static NoticeLook tinted(QRgb accent, qreal fill = 0.08, qreal frame = 0.2);
    // Something left to do or that went half way: orange, unframed, brown text.
    static NoticeLook warning();
    // A hint beside a form: amber, framed.
    static NoticeLook tip();

    explicit Notice(const QString& text, const NoticeLook& look, QWidget* parent = nullptr);

    void setIcon(char32_t icon, int size = 24);
    void setTitle(const QString& title);
    // A compact text button at the notice's end (one per notice).
    QPushButton* setAction(const QString& text);
    // Any other control at the notice's end (an icon button); the notice takes it over.
    void setTrailing(QWidget* trailing);

    void setText(const QString& text);
    QString text() const;
    QLabel* textLabel() const { return m_text; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* actionButton() const { return m_action; }

private:
    NoticeLook m_look;
    QBoxLayout* m_row = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_action = nullptr;
};
