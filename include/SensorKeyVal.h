// Pair-list text conversions and ISP value correction.
#ifndef SENSORKEYVAL_H
#define SENSORKEYVAL_H

#include <string>

#include "SensorExport.h"
#include "SensorTypes.h"

// The longest pair or id list the host may hand over; a longer one is
// refused unread.
#define KEYVAL_TEXT_MAX (64 * 1024)

// Reads "(key,value)" items into at most p_nCapacity records; *p_pnNum gets
// the number stored. Items beyond the capacity are dropped with a report and
// the result is -2; otherwise it is SNS_SUCCESS.
SENSOR_API int keyval_str2st(const char* p_szText, KeyVal* p_pKeyval, u32* p_pnNum,
                             u32 p_nCapacity);
// Appends "(key,value)" for each record, numbers printed signed.
SENSOR_API int keyval_st2str(std::string& p_strText, const KeyVal* p_pKeyval, u32 p_nNum);
// Lets the ISP replace each dynamic parameter's value by one it accepts.
SENSOR_API int keyval_correct(KeyVal* p_pKeyval, u32 p_nNum);

#endif
