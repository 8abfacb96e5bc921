#pragma once
// The certificate handler attached to every download request. The engine has
// already checked the chain to a trusted root, the host name and the validity
// period before a handler is asked, and fails the connection when any of them does
// not hold; this handler adds no rule of its own, so those three checks decide.

#include "engine/WebRequest.h"

class WebRequestCert : public engine::CertificateHandler {
public:
    bool ValidateCertificate(std::span<const uint8_t> certificateData) override {
        return !certificateData.empty();
    }
};
