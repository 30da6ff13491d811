// White-box access to a controller's members for the test suites.
#ifndef CONTROLLERPEER_H
#define CONTROLLERPEER_H

#include "controller/ControllerOps.h"

class ControllerOps::Peer {
  public:
    explicit Peer(ISensorController& p_objCtrl) : c(p_objCtrl) {}

    TXMutex& mutex() { return c.m_objMutex; }
    GThread* thread() { return c.m_pSensorThread; }
    int& lastScheme() { return c.m_nLastScheme; }
    int& curScheme() { return c.m_nCurScheme; }
    int& paramMode() { return c.m_nParamMode; }
    KeyVal**& rows() { return c.m_ppUserKeyVal; }
    KeyVal*& work() { return c.m_pstKeyValTmp; }
    KeyVal*& factory() { return c.m_pFctKeyVal; }
    u32& keyValSum() { return c.m_nKeyValSum; }
    keycmd*& keyCmdMap() { return c.m_pKeyCmdMap; }
    u32 version() const { return c.m_nVersion; }
    const VideoStreamModule* video() const { return c.m_pVideoStreamModule.load(); }
    u32 flags() const { return c.m_nFlags.load(); }
    bool turnWaiting() const { return c.m_bTurnWaiting.load(); }
    // After rows were laid out by hand, as init does once they are loaded.
    void reindex() { ops::buildKeyIndex(c); }
    void setFlags(u32 p_nBits) { c.m_nFlags.fetch_or(p_nBits); }
    void clearFlags(u32 p_nBits) { c.m_nFlags.fetch_and(~p_nBits); }

  private:
    ISensorController& c;
};

using ISensorControllerPeer = ControllerOps::Peer;

#endif
