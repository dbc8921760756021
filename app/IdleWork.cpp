/*
 * Sets both idle and update-UI events to go only to windows that ask for them.
 */
#include "app/IdleWork.h"

#include <wx/event.h>

void LimitIdleWork() {
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}
