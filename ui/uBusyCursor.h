#pragma once

// The hourglass over the whole program during long operations. Not counted: one
// SetNormalCursor ends any number of SetBusyCursor calls.
void SetBusyCursor();
void SetNormalCursor();
bool IsBusyCursor();
