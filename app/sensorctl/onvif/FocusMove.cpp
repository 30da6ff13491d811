/*
 * Answers the ONVIF focus requests (move, stop, status and move options) by driving the session's
 * controller. Each handler checks the source token first and then needs the mapping's
 * "Focus.Position" field, whose low and high are the lens limits. Faults are returned to the
 * caller, and the response element is added only once the controller calls that can fail the
 * request have succeeded. Nothing is remembered here between requests; whether the lens is running
 * is kept by the controller.
 */
#include "FocusMove.h"

#include <math.h>

#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

// Null means that the mapping has no focus lens, which the handlers answer with noFocus().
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

// Both ends are allowed. A NaN fails both comparisons and is therefore refused as out of range.
bool inRange(double p_dValue, double p_dLow, double p_dHigh) {
    return p_dValue >= p_dLow && p_dValue <= p_dHigh;
}

// The one kind of move the request names: its element and its value's name.
std::optional<SoapFault> moveKind(pugi::xml_node p_focus, pugi::xml_node& p_kind,
                                  const char*& p_szValue) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"Absolute", "Position"}, {"Relative", "Distance"}, {"Continuous", "Speed"}};
    // Counting the matches catches both a request with no move and one with several. The outputs
    // are meaningful only when no fault is returned.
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
    // The longest possible travel, used as the limit in both directions: a lens from 100 to 900
    // accepts distances from -800 to 800.
    const double dSpan = pLens->high - pLens->low;
    ISensorController& objCtrl = p_ctx.session.controller();
    if (strKind == "Continuous") {
        if (!inRange(dValue, -1, 1)) return outOfRange("Speed", -1, 1);
        // Speed 0 is a stop. Otherwise only the sign matters, positive for far and negative for
        // near, so 0.2 and 1 act alike. The direction is set before the run state, and a refused
        // direction leaves the run state untouched.
        if (dValue == 0) {
            if (!objCtrl.setPTZRunState(0)) return lensFailed("the stop");
        } else if (!(dValue > 0 ? objCtrl.focusFar() : objCtrl.focusNear()) ||
                   !objCtrl.setPTZRunState(1)) {
            return lensFailed("the move");
        }
    } else {
        double dTarget = dValue;
        if (strKind == "Relative") {
            if (!inRange(dValue, -dSpan, dSpan)) return outOfRange("Distance", -dSpan, dSpan);
            int nNow = 0;
            if (!objCtrl.getFocusValue(nNow)) return lensFailed("to report its position");
            // A distance within the span can still lead past an end, and the lens then stops at
            // that end: from 850, a distance of 200 gives 1050, which becomes 900. An absolute
            // position beyond the limits is refused instead.
            dTarget = std::min(pLens->high, std::max(pLens->low, nNow + dValue));
        } else if (!inRange(dValue, pLens->low, pLens->high)) {
            return outOfRange("Position", pLens->low, pLens->high);
        }
        // The controller takes whole steps, so the target is rounded to the nearest one, with
        // halves away from zero: 412.5 becomes 413.
        if (!objCtrl.setFocusValue((int)llround(dTarget))) return lensFailed("the position");
    }
    p_body.append_child("timg:MoveResponse");
    return {};
}

// Ends a continuous move by setting run state 0, the same call that a Continuous move with Speed 0
// makes.
std::optional<SoapFault> focusStop(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    if (!p_ctx.session.controller().setPTZRunState(0)) return lensFailed("the stop");
    p_body.append_child("timg:StopResponse");
    return {};
}

std::optional<SoapFault> focusStatus(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    ISensorController& objCtrl = p_ctx.session.controller();
    int nPosition = 0, nState = 0;
    if (!objCtrl.getFocusValue(nPosition)) return lensFailed("to report its position");
    // An unreadable position fails the whole request, but an unreadable run state only makes the
    // move status UNKNOWN. Any nonzero state counts as MOVING.
    const bool bState = objCtrl.getParameter(kPtzRunStateCmd, nState);
    pugi::xml_node status = p_body.append_child("timg:GetStatusResponse")
                                .append_child("timg:Status")
                                .append_child("tt:FocusStatus20");
    addText(status, "tt:Position", floatText(nPosition));
    addText(status, "tt:MoveStatus", !bState ? "UNKNOWN" : nState ? "MOVING" : "IDLE");
    return {};
}

// Announces the limits that focusMove enforces, worked out in the same way from the lens field. A
// change to either has to be made in both, or clients will be refused values they were offered.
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
