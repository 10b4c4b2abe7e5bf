/*
 * Checks that themedLabel and wrappedLabel give a label the requested text, font, word wrap and
 * palette text colour, taken either as a QRgb or as a QColor, even under the application style
 * sheet. Then checks that a colour set in the palette, at creation or after the label is on
 * screen, is still there after the label is polished again by moving it to a new parent or by
 * giving an ancestor a surface style.
 */
#include "test_registry.h"
#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class ThemedLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The label's own colour must beat the application's `QLabel { color }` rule, keep its alpha
    // whichever colour type it came as, and wrap only when asked.
    void drawsTextInItsOwnFontAndColour_data() {
        QTest::addColumn<bool>("asQColor");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QColor>("colour");
        // Theme colours are opaque; the translucent rows (alpha 190 and 204) show whether each
        // overload keeps alpha.
        QTest::newRow("theme QRgb") << false << false << AppTheme::color(AppTheme::primary);
        QTest::newRow("translucent QRgb, wrapped") << false << true << QColor(255, 255, 255, 190);
        QTest::newRow("translucent QColor") << true << false << QColor(255, 255, 255, 204);
        QTest::newRow("QColor, wrapped") << true << true << AppTheme::color(AppTheme::errorRed);
    }
    void drawsTextInItsOwnFontAndColour() {
        QFETCH(bool, asQColor);
        QFETCH(bool, wrap);
        QFETCH(QColor, colour);
        QWidget window;
        // Sets the application style sheet, whose QLabel colour rule the label's own colour must
        // override.
        window.setStyleSheet(AppTheme::styleSheet());
        auto* layout = new QVBoxLayout(&window);
        const QString text = u"Resoconto di lunedì"_s;
        const QFont font = AppTheme::font(18, QFont::Bold);
        QLabel* label = nullptr;
        // The four rows cover both functions with both colour types; the QRgb path passes
        // colour.rgba(), so the alpha goes along.
        if (asQColor)
            label =
                wrap ? wrappedLabel(text, font, colour, &window) : themedLabel(text, font, colour, &window);
        else
            label = wrap ? wrappedLabel(text, font, colour.rgba(), &window)
                         : themedLabel(text, font, colour.rgba(), &window);
        layout->addWidget(label);
        window.show();
        // Waits for exposure so style sheet polishing has already run before the palette is read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(label->parentWidget(), &window);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), font.pixelSize());
        QCOMPARE(label->font().weight(), font.weight());
        QCOMPARE(label->wordWrap(), wrap);
        // Compared as rgba so the alpha counts, whichever colour type was passed in.
        QCOMPARE(label->palette().color(label->foregroundRole()).rgba(), colour.rgba());
    }

    // A colour kept in the palette must survive what polishes a label again (a new parent, a style sheet
    // on an ancestor), whether it was given as the label was made or once it was on screen.
    void colourOutlivesAnotherPolish_data() {
        QTest::addColumn<bool>("colouredOnScreen");
        QTest::addColumn<bool>("byStyleSheetAbove");
        QTest::newRow("made coloured, moved") << false << false;
        QTest::newRow("made coloured, style sheet above") << false << true;
        QTest::newRow("coloured on screen, moved") << true << false;
        QTest::newRow("coloured on screen, style sheet above") << true << true;
    }
    void colourOutlivesAnotherPolish() {
        QFETCH(bool, colouredOnScreen);
        QFETCH(bool, byStyleSheetAbove);
        QWidget window;
        window.setStyleSheet(AppTheme::styleSheet());
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QWidget;
        auto* second = new QWidget;
        layout->addWidget(first);
        layout->addWidget(second);
        const QColor colour = AppTheme::color(Palette::teal700);
        // When coloured on screen, the label starts grey so that the later recolouring shows as a
        // real change.
        QLabel* label = themedLabel(u"Classe: Girasoli"_s, AppTheme::font(TextStyle::body),
                                    colouredOnScreen ? AppTheme::color(AppTheme::textGrey) : colour, first);
        new QVBoxLayout(first);
        first->layout()->addWidget(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Recolours after the first polish, the case where a colour could be lost when the label
        // is polished again.
        if (colouredOnScreen) Style::textColour(label, colour);
        QCOMPARE(label->palette().color(label->foregroundRole()), colour);

        if (byStyleSheetAbove) {
            // Gives the label's parent a surface style, which polishes the label again from above.
            Style::surface(first, {.background = Qt::white, .radius = 8});
        } else {
            new QVBoxLayout(second);
            second->layout()->addWidget(label);
            // Needed because reparenting into second leaves the label hidden until it is shown
            // again.
            label->show();
        }
        // Lets the queued polish and style change events run before the colour is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(label->palette().color(label->foregroundRole()), colour);
    }
};

PIMBROOK_TEST_CLASS(ThemedLabelTest)
#include "test_themed_label.moc"
