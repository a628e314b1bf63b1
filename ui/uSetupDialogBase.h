#pragma once

#include "uExchangeHost.h"

#include <QDialog>

// What the main window knows of the device setup dialog: a dialog the exchange driver can
// write into. The dialog itself lives in the setup layer, above this one; the main window
// makes it through TMainFrm::MakeSetupDialog, which the program wires at start-up.
class TSetupDialogBase : public QDialog, public ISetupDialogLink
{
public:
    using QDialog::QDialog;
};
