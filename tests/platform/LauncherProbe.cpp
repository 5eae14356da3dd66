// The program launcher in a library of its own, for LauncherUnloadTest: the test loads it,
// starts a program through it and unloads it while the program still runs, as a host
// unloads a plug-in while the browser it opened is still starting.

#include "platform/DetachedProcess.h"

extern "C" __attribute__ ((visibility ("default"))) int ostrelProbeStart (const char* program, const char* argument)
{
    return DetachedProcess::start ({ program, argument }) ? 1 : 0;
}
