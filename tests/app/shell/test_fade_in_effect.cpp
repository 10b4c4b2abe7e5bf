#include "screens/shared/startup/fade_in_effect.h"
#include "test_registry.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A white disc painted by the widget itself, as the school's badge is.
class Badge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()));
    }
};

// A page as the transition page builds one: a dark window, a full-size body whose view is a full-size box
// with a few widgets in the middle.
struct Page {
    QWidget window;
    QWidget* body = nullptr;
    QWidget* badge = nullptr;
    QLabel* title = nullptr;

    Page() {
        window.resize(400, 300);
        window.setAutoFillBackground(true);
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(10, 12, 30));
        window.setPalette(dark);
        body = new QWidget(&window);
        body->setGeometry(window.rect());
        auto* view = new QWidget(body);
        view->setGeometry(body->rect());
        auto* layout = new QVBoxLayout(view);
        layout->addStretch(1);
        badge = new Badge(view);
        badge->setFixedSize(60, 60);
        layout->addWidget(badge, 0, Qt::AlignHCenter);
        title = new QLabel(u"Scuola Girasoli"_s, view);
        title->setAlignment(Qt::AlignCenter);
        QPalette text = title->palette();
        text.setColor(QPalette::WindowText, QColor(250, 200, 60));
        title->setPalette(text);
        layout->addWidget(title);
        layout->addStretch(1);
        window.show();
    }
};

// What the window shows, once it has painted what changed.
QImage shown(QWidget& window) {
    window.repaint();
    return window.screen()->grabWindow(window.winId()).toImage();
}

// The largest difference of one channel between two frames of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class FadeInEffectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At every point of the fade the page looks as it does under Qt's own opacity effect, and a child that
    // changes meanwhile shows its change.
    void looksAsAnOpacityEffect_data() {
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("hidden") << 0.0;
        QTest::newRow("a third") << 0.33;
        QTest::newRow("most") << 0.8;
        QTest::newRow("whole") << 1.0;
    }
    void looksAsAnOpacityEffect() {
        QFETCH(qreal, opacity);
        Page faded, reference;
        auto* fade = new FadeInEffect(faded.body);
        fade->setOpacity(opacity);
        faded.body->setGraphicsEffect(fade);
        auto* qtFade = new QGraphicsOpacityEffect(reference.body);
        qtFade->setOpacity(opacity);
        reference.body->setGraphicsEffect(qtFade);
        QVERIFY(QTest::qWaitForWindowExposed(&faded.window));
        QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
        QCOMPARE(shown(faded.window).size(), shown(reference.window).size());
        QVERIFY(largestDifference(shown(faded.window), shown(reference.window)) <= 1);
        // The white badge over the dark page, as translucent as asked.
        const QPoint badge = faded.badge->geometry().center();

        QVERIFY(std::abs(qRed(shown(faded.window).pixel(badge)) - qRound(10 + opacity * 245)) <= 2);

        faded.title->setText(u"Scuola Margherite, sezione primavera"_s);
        reference.title->setText(u"Scuola Margherite, sezione primavera"_s);
        QVERIFY(largestDifference(shown(faded.window), shown(reference.window)) <= 1);
    }

    // Each frame renders what the view's children cover, not the whole page, and a change of opacity
    // asks for no more than that to be painted again.
    void paintsOnlyWhatTheChildrenCover() {
        Page page;
        auto* fade = new FadeInEffect(page.body);
        page.body->setGraphicsEffect(fade);
        QTRY_VERIFY(page.title->isVisible() && page.title->width() > 0);
        QRect children;
        for (QWidget* child : page.body->findChild<QWidget*>()->findChildren<QWidget*>())
            children |= child->geometry();
        QCOMPARE(fade->paintedArea(), children);
        QVERIFY(children.height() < page.body->height() / 2);

        page.title->hide();
        QVERIFY(!fade->paintedArea().intersects(page.title->geometry()));
    }
};

PIMBROOK_TEST_CLASS(FadeInEffectTest)
#include "test_fade_in_effect.moc"
