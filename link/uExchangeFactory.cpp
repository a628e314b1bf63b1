// The factory sequence of the exchange driver: restore the defaults, reconnect, erase the log,
// read the logger, name it after its model, set its clock and read it again, one step a
// second, each step waiting for the acceptance of the exchange the step before it started.
#include "uExchangeDriver.h"

#include "uLangIniObj.h"

// --- factory sequence --------------------------------------------------------------------------------

bool TExchangeDriver::StartFactorySequence()
{
    if (!Guard(true))
        return false;
    m_host->SetBusyCursor();
    if (!m_host->SetupDialog())
        return false;
    AbandonFactory(); // a sequence started again starts from its first step, with no old timer
    Announce = false;
    LastOk = false;
    m_factoryAccepted = false;
    m_factoryExpect = pkNone;
    m_factoryStep = FactoryRestore;
    tmr2.start();
    return true;
}

template <typename Press> bool TExchangeDriver::FactorySend(Press &&press)
{
    const uint64_t before = m_sent;
    m_factorySending = true;
    press();
    m_factorySending = false;
    return m_sent != before;
}

void TExchangeDriver::AbandonFactory()
{
    const bool wasRunning = m_factoryStep != FactoryIdle;
    for (QTimer *t : {&tmr2, &tmr3, &tmr4, &tmr5, &tmr6, &tmr7})
        t->stop();
    m_factoryStep = FactoryIdle;
    m_factoryOwned = false;
    m_factoryAccepted = false;
    m_factoryExpect = pkNone;
    Announce = true;
    if (wasRunning)
        emit FactorySequenceEnded(false);
}

void TExchangeDriver::FactoryTick(QTimer &timer)
{
    ISetupDialogLink *setup = m_host->SetupDialog();
    if (!setup) {
        AbandonFactory();
        return;
    }
    // Each step waits for the acceptance of the exchange the step before it started.
    if (&timer != &tmr2) {
        if (!m_factoryAccepted)
            return;
        m_factoryAccepted = false;
        LastOk = false;
    }
    const auto step = [&](int expect, QTimer *next, auto &&press) {
        timer.stop();
        m_factoryExpect = expect;
        if (!FactorySend(press)) {
            AbandonFactory();
            return false;
        }
        if (next)
            next->start();
        return true;
    };

    if (&timer == &tmr2) {
        m_factoryStep = FactoryRestore;
        step(pkRestoreDefaults, &tmr3, [setup] { setup->PressRest(); });
    } else if (&timer == &tmr3) {
        if (!Linked) {
            // Restoring the defaults ended the link: connect again (Connect chains ReadInfo)
            // before anything else is asked of the logger.
            m_factoryStep = FactoryRelink;
            step(pkReadInfo, &tmr3, [this] { SendConnect(); });
            return;
        }
        m_factoryStep = FactoryDelete;
        step(pkDeleteData, &tmr4, [this] { SendDeleteData(); });
    } else if (&timer == &tmr4) {
        m_factoryStep = FactoryRead;
        step(pkReadInfo, &tmr5, [setup] { setup->PressRead(); });
    } else if (&timer == &tmr5) {
        m_factoryStep = FactoryWriteInfo;
        setup->SetUserNameText(setup->ProductModelText());
        step(pkWriteInfo, &tmr6, [setup] { setup->PressWriteInfo(); });
    } else if (&timer == &tmr6) {
        m_factoryStep = FactorySyncTime;
        step(pkSyncTime, &tmr7, [setup] { setup->PressWriteTime(); });
    } else if (&timer == &tmr7) {
        m_factoryStep = FactoryFinalRead;
        if (!step(pkNone, nullptr, [setup] { setup->PressRead(); }))
            return;
        m_factoryStep = FactoryIdle;
        m_factoryOwned = false;
        Tell(Lang().CmdOk);
        Announce = true;
        emit FactorySequenceEnded(true);
    }
}
