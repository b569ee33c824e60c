// main.cpp: Pimbolo's start-up: the application, the window, the event loop, the end.
#include <QApplication>

#include "apptitle.h"
#include "form1.h"
#include "startup.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = openApplication(argc, argv);
    setUpApplication();
    Form1 form(applicationTitle(QCoreApplication::applicationFilePath()));
    form.show();
    return QApplication::exec();
}
