// The start-up benchmark's baseline: a bare Qt window, built like signet, that quits once painted.

#include "app/FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(430, 800);
    new signet::FirstPaintProbe(&window);
    window.show();
    return QApplication::exec();
}
