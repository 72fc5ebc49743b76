// Program entry. The application object takes over once the GUI library runs.
#include <wx/wx.h>

#include "platform/clsplatform.h"

#include "misc/clsmyapp.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv) {
    Platform::PrepareEntry();
    // Start-up takes about 60 MiB of heap.
    Platform::ReserveStartupHeap(size_t(60) << 20);
    return wxEntry(argc, argv);
}
