/*
 * Makes the application object, then runs start-up and the event loop.
 */
#include "app/Startup.h"
#include "widgets/Application.h"

int main(int argc, char** argv)
{
    Application application(argc, argv);
    return RunProgram();
}
