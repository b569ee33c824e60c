// startup.cpp: the game's own start-up, line for line as the program starts, ending at the first
// painted frame: prints when that frame was done and the peak memory by then.
#include <QApplication>

#include "apptitle.h"
#include "common.h"
#include "form1.h"
#include "startup.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> app = openApplication(argc, argv);
    setUpApplication();
    Form1 form(applicationTitle(QCoreApplication::applicationFilePath()));
    bench::FirstFrame first(&form, [] {
        bench::printFirstFrame();
        QApplication::quit();
    });
    form.show();
    return QApplication::exec();
}
