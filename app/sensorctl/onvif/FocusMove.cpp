/*
 * Turns the Imaging service's focus requests into lens operations of the typed API and their
 * results into SOAP replies. Each handler first checks the source token, then that the mapping has
 * a focus lens, and only then uses the lens or its limits. All lens traffic goes through onLens,
 * which makes one kind of fault of any refusal. A response element is added only once nothing can
 * fail any more, so a fault leaves the body untouched.
 */
#include "FocusMove.h"

#include <math.h>

#include "SoapReply.h"
#include "SoapRequest.h"

namespace onvif {

namespace {

// Null means that the camera has no focus lens to drive. The entry's low and high are the position
// limits used for moves and reported as options.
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

// Both ends are included, and a NaN fails the comparisons, so it counts as outside.
bool inRange(double p_dValue, double p_dLow, double p_dHigh) {
    return p_dValue >= p_dLow && p_dValue <= p_dHigh;
}

// The one kind of move the request names: its element and its value's name.
std::optional<SoapFault> moveKind(pugi::xml_node p_focus, pugi::xml_node& p_kind,
                                  const char*& p_szValue) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"Absolute", "Position"}, {"Relative", "Distance"}, {"Continuous", "Speed"}};
    // Counting the kinds, rather than stopping at the first, lets a request that names two be
    // refused instead of half obeyed. A missing Focus element counts none and gets the same fault.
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

// The lens through the typed API, p_stMove as its lens operation takes it.
std::optional<SoapFault> onLens(OnvifContext& p_ctx, const sensorctl::Given& p_stMove,
                                const char* p_szWhat, sensorctl::LensState* p_pState = nullptr) {
    // A negative position counts as a refusal even when the call itself succeeded. p_pState is
    // filled only on success, so callers read it only when no fault came back.
    sensorctl::Result<sensorctl::LensState> res = p_ctx.api.lens("focus", p_stMove);
    if (!res.ok() || res.value.position < 0) return lensFailed(p_szWhat);
    if (p_pState) *p_pState = res.value;
    return {};
}

// Continuous: a step and the run state, or the run state ended; else to a position.
std::optional<SoapFault> moveLens(OnvifContext& p_ctx, const MapField& p_stLens,
                                  const std::string& p_strKind, double p_dValue) {
    // The full travel of the lens is the longest relative move in either direction: limits of 100
    // and 900 allow distances from -800 to 800.
    const double dSpan = p_stLens.high - p_stLens.low;
    if (p_strKind == "Continuous") {
        if (!inRange(p_dValue, -1, 1)) return outOfRange("Speed", -1, 1);
        // Speed 0 ends a continuous move and must be caught before the sign test below, which
        // would take it for "near".
        if (p_dValue == 0) return onLens(p_ctx, sensorctl::given("stop"), "the stop");
        // Only the sign of the speed counts: 0.2 and 1 both send "far". The direction goes out
        // before "run", and if it is refused the run state is not started.
        if (std::optional<SoapFault> optFault =
                onLens(p_ctx, sensorctl::given(p_dValue > 0 ? "far" : "near"), "the move"))
            return optFault;
        return onLens(p_ctx, sensorctl::given("run"), "the move");
    }
    double dTarget = p_dValue;
    if (p_strKind == "Relative") {
        if (!inRange(p_dValue, -dSpan, dSpan)) return outOfRange("Distance", -dSpan, dSpan);
        // A relative move needs the current position first, so it costs two lens calls; an empty
        // operation only reports.
        sensorctl::LensState stNow;
        if (std::optional<SoapFault> optFault =
                onLens(p_ctx, sensorctl::given(""), "to report its position", &stNow))
            return optFault;
        // A relative move that overshoots stops at the limit: with limits 0 and 1000, position 900
        // and distance 300 give 1200, cut to 1000. An absolute position beyond the limits is
        // refused instead.
        dTarget = std::min(p_stLens.high, std::max(p_stLens.low, stNow.position + p_dValue));
    } else if (!inRange(p_dValue, p_stLens.low, p_stLens.high)) {
        return outOfRange("Position", p_stLens.low, p_stLens.high);
    }
    // The lens takes whole positions, so fractions are rounded to the nearest, halves away from
    // zero: 512.5 becomes 513.
    return onLens(p_ctx, sensorctl::given((int64_t)llround(dTarget)), "the position");
}

}  // namespace

std::optional<SoapFault> focusMove(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    const MapField* pLens = lensOf(p_ctx);
    if (!pLens) return noFocus();
    pugi::xml_node kind;
    const char* szValue = nullptr;
    // Success here guarantees that kind and szValue are both set, which the lines below rely on.
    if (std::optional<SoapFault> optFault =
            moveKind(childNs(p_request, kImagingNs, "Focus"), kind, szValue))
        return optFault;
    double dValue = 0;
    if (!readFloat(childNs(kind, kSchemaNs, szValue), dValue))
        return senderFault("ter:InvalidArgVal", "",
                           std::string(kind.name()) + " needs a number " + szValue);
    // moveLens compares bare names such as "Continuous", so the client's own namespace prefix has
    // to come off first.
    if (std::optional<SoapFault> optFault = moveLens(p_ctx, *pLens, localName(kind.name()), dValue))
        return optFault;
    p_body.append_child("timg:MoveResponse");
    return {};
}

std::optional<SoapFault> focusStop(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    // The same operation as a continuous move with speed 0; it is sent without asking whether the
    // lens is moving.
    if (std::optional<SoapFault> optFault = onLens(p_ctx, sensorctl::given("stop"), "the stop"))
        return optFault;
    p_body.append_child("timg:StopResponse");
    return {};
}

std::optional<SoapFault> focusStatus(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body) {
    if (std::optional<SoapFault> optFault = checkSourceToken(p_request)) return optFault;
    if (!lensOf(p_ctx)) return noFocus();
    sensorctl::LensState stLens;
    if (std::optional<SoapFault> optFault =
            onLens(p_ctx, sensorctl::given(""), "to report its position", &stLens))
        return optFault;
    pugi::xml_node status = p_body.append_child("timg:GetStatusResponse")
                                .append_child("timg:Status")
                                .append_child("tt:FocusStatus20");
    addText(status, "tt:Position", floatText(stLens.position));
    // moving has three states: negative is not known, 0 is at rest and anything above is under
    // way.
    addText(status, "tt:MoveStatus",
            stLens.moving < 0 ? "UNKNOWN"
            : stLens.moving   ? "MOVING"
                              : "IDLE");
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
    // These ranges are the ones moveLens enforces; a change to either must be made in both, or
    // clients are offered moves that are then refused.
    addRange(options.append_child("tt:Absolute"), "tt:Position", pLens->low, pLens->high);
    addRange(options.append_child("tt:Relative"), "tt:Distance", -dSpan, dSpan);
    addRange(options.append_child("tt:Continuous"), "tt:Speed", -1, 1);
    return {};
}

}  // namespace onvif
