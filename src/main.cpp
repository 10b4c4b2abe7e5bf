#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pimbrook"));
    window.resize(420, 860);
    window.show();
    return app.exec();
}
