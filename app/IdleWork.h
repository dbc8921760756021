// What the event loop does each time it runs dry, kept to what the viewer uses.
#pragma once

// No window of the viewer handles idle or update-UI events: the loop stops sending both to
// every window (update-UI events travel on up through the parents) each time it runs dry,
// which live imaging makes happen about a hundred times a second. A window that needs them
// asks with the extra style wxWS_EX_PROCESS_IDLE or wxWS_EX_PROCESS_UI_UPDATES. Called once,
// before the first window.
void LimitIdleWork();
