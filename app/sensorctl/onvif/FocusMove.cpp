#include "FocusMove.h"

#include <math.h>

#include "Session.h"
#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

const MapField* lensOf(OnvifContext& p_ctx) { return p_ctx.map.find("Focus.Position"); }

SoapFault noFocus() {
    return receiverFault("ter:ActionNotSupported", "ter:NoImagingForSource",
                         "this camera's mapping names no focus lens");
}

SoapFault lensFailed(const char* p_szWhat) {
    return receiverFault("ter:Action", "", std::string("the lens refused ") + p_szWhat);
}

SoapFault outOfRange(const std::string& p_strWhat, double p_dLow, double p_dHigh) {
    return senderFault(
        "ter:InvalidArgVal", "ter:SettingsInvalid",
        p_strWhat + " is not within " + floatText(p_dLow) + " to " + floatText(p_dHigh));
}

bool inRange(double p_dValue, double p_dLow, double p_dHigh) {
    return p_dValue >= p_dLow && p_dValue <= p_dHigh;
}

// The one kind of move the request names: its element and its value's name.
std::optional<SoapFault> moveKind(pugi::xml_node p_focus, pugi::xml_node& p_kind,
                                  const char*& p_szValue) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"Absolute", "Position"}, {"Relative", "Distance"}, {"Continuous", "Speed"}};
    int nKinds = 0;
    for (const auto& stKind : kKinds)
        if (pugi::xml_node node = childNs(p_focus, kSchemaNs, stKind.first)) {
            p_kind = node;
            p_szValue = stKind.second;
            ++nKinds;
        }
    if (nKinds == 1) return {};
    return senderFault("ter:InvalidArgVal", "",
                       "Focus names one move: Absolute, Relative or Continuous");
}

// The typed API has no operation for the PTZ run state, so the moves run on
// the session as the API holds it.
template <class F>
std::optional<SoapFault> onLens(OnvifContext& p_ctx, F p_fn) {
    std::optional<SoapFault> optFault =
        receiverFault("ter:Action", "", "the camera is owned by another process");
    p_ctx.api.onSession(
        [&](sensorctl::Session& p_objSession) { optFault = p_fn(p_objSession.controller()); });
    return optFault;
}

}  // namespace

std::optional<SoapFault> focusMove(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    const MapField* pLens = lensOf(p_ctx);
    if (!pLens) return noFocus();
    pugi::xml_node kind;
    const char* szValue = nullptr;
    if (std::optional<SoapFault> optFault =
            moveKind(childNs(p_request, kImagingNs, "Focus"), kind, szValue))
        return optFault;
    double dValue = 0;
    if (!readFloat(childNs(kind, kSchemaNs, szValue), dValue))
        return senderFault("ter:InvalidArgVal", "",
                           std::string(kind.name()) + " needs a number " + szValue);
    const std::string strKind = localName(kind.name());
    const double dSpan = pLens->high - pLens->low;
    std::optional<SoapFault> optFault =
        onLens(p_ctx, [&](ISensorController& objCtrl) -> std::optional<SoapFault> {
            if (strKind == "Continuous") {
                if (!inRange(dValue, -1, 1)) return outOfRange("Speed", -1, 1);
                if (dValue == 0) {
                    if (!objCtrl.setPTZRunState(0)) return lensFailed("the stop");
                } else if (!(dValue > 0 ? objCtrl.focusFar() : objCtrl.focusNear()) ||
                           !objCtrl.setPTZRunState(1)) {
                    return lensFailed("the move");
                }
                return {};
            }
            double dTarget = dValue;
            if (strKind == "Relative") {
                if (!inRange(dValue, -dSpan, dSpan)) return outOfRange("Distance", -dSpan, dSpan);
                int nNow = 0;
                if (!objCtrl.getFocusValue(nNow)) return lensFailed("to report its position");
                dTarget = std::min(pLens->high, std::max(pLens->low, nNow + dValue));
            } else if (!inRange(dValue, pLens->low, pLens->high)) {
                return outOfRange("Position", pLens->low, pLens->high);
            }
            if (!objCtrl.setFocusValue((int)llround(dTarget))) return lensFailed("the position");
            return {};
        });
    if (optFault) return optFault;
    p_body.append_child("timg:MoveResponse");
    return {};
}

std::optional<SoapFault> focusStop(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    if (std::optional<SoapFault> optFault = onLens(p_ctx, [](ISensorController& objCtrl) {
            return objCtrl.setPTZRunState(0) ? std::optional<SoapFault>() : lensFailed("the stop");
        }))
        return optFault;
    p_body.append_child("timg:StopResponse");
    return {};
}

std::optional<SoapFault> focusStatus(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    int nPosition = 0, nState = 0;
    bool bState = false;
    if (std::optional<SoapFault> optFault = onLens(p_ctx, [&](ISensorController& objCtrl) {
            if (!objCtrl.getFocusValue(nPosition))
                return std::optional<SoapFault>(lensFailed("to report its position"));
            bState = objCtrl.getParameter(kPtzRunStateCmd, nState);
            return std::optional<SoapFault>();
        }))
        return optFault;
    pugi::xml_node status = p_body.append_child("timg:GetStatusResponse")
                                .append_child("timg:Status")
                                .append_child("tt:FocusStatus20");
    addText(status, "tt:Position", floatText(nPosition));
    addText(status, "tt:MoveStatus", !bState ? "UNKNOWN" : nState ? "MOVING" : "IDLE");
    return {};
}

std::optional<SoapFault> focusMoveOptions(OnvifContext& p_ctx, pugi::xml_node p_request,
                                          pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    const MapField* pLens = lensOf(p_ctx);
    if (!pLens) return noFocus();
    const double dSpan = pLens->high - pLens->low;
    pugi::xml_node options =
        p_body.append_child("timg:GetMoveOptionsResponse").append_child("timg:MoveOptions");
    addRange(options.append_child("tt:Absolute"), "tt:Position", pLens->low, pLens->high);
    addRange(options.append_child("tt:Relative"), "tt:Distance", -dSpan, dSpan);
    addRange(options.append_child("tt:Continuous"), "tt:Speed", -1, 1);
    return {};
}

}  // namespace onvif
