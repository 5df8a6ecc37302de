#include "window/startup.h"
#include "window/vorandelform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    startup::setUpApplication();
    VorandelForm form;
    form.show();
    return app.exec();
}
