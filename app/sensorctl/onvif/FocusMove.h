// Focus moves of the Imaging service, through the typed API's lens
// operations; the move status is the ISP's PTZ run state.
#ifndef ONVIF_FOCUSMOVE_H
#define ONVIF_FOCUSMOVE_H

#include "Operations.h"

namespace onvif {

std::optional<SoapFault> focusMove(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body);
std::optional<SoapFault> focusStop(OnvifContext& p_ctx, pugi::xml_node p_request,
                                   pugi::xml_node p_body);
std::optional<SoapFault> focusStatus(OnvifContext& p_ctx, pugi::xml_node p_request,
                                     pugi::xml_node p_body);
std::optional<SoapFault> focusMoveOptions(OnvifContext& p_ctx, pugi::xml_node p_request,
                                          pugi::xml_node p_body);

}  // namespace onvif

#endif
