// Digest sign-in for the RTSP server, holding the Digest uri to the request's.
#ifndef MEDIA_RTSPAUTH_H
#define MEDIA_RTSPAUTH_H

#include <gst/rtsp-server/rtsp-server.h>

#include <map>
#include <set>
#include <string>

namespace media {

// The role every signed-in user gets; the streams let it in.
extern const char kRtspRole[];

// A GstRTSPAuth offering MD5 Digest only, whose answer counts only when its uri is the
// request's own, as sent: an answer made for another address is refused.
GstRTSPAuth* newRtspAuth(const char* p_szRealm);

// Makes p_pAuth know exactly p_mapUsers; p_setKnown holds the names it knew before.
void syncRtspUsers(GstRTSPAuth* p_pAuth, const std::map<std::string, std::string>& p_mapUsers,
                   std::set<std::string>& p_setKnown);

}  // namespace media

#endif
