#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Torvane 1.1"));
    window.showMaximized();
    return app.exec();
}
