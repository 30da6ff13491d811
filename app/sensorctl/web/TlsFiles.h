// The HTTPS certificate of `serve --tls` without files of its own: a
// self-signed one for the camera's names, made in the device root on first
// use as cameras do, and kept for the next start.
#ifndef TLSFILES_H
#define TLSFILES_H

#include <string>
#include <vector>

struct TlsFiles {
    std::string cert;
    std::string key;
};

TlsFiles selfSignedFiles(const std::string& p_strRoot);

// Makes the pair when the root has none: a P-256 key (mode 0600, never written
// through a link) and a certificate for p_vecNames, each a host name or an IP
// address. False with the reason.
bool makeSelfSigned(const TlsFiles& p_stFiles, const std::vector<std::string>& p_vecNames,
                    std::string& p_strError);

// The certificate's SHA-256 fingerprint, "AB:CD:..."; empty with the reason.
std::string fingerprint(const std::string& p_strCertFile, std::string& p_strError);

#endif
