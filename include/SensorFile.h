// Parameter and version files, whole-file helpers, style functions and the
// detail field readers.
#ifndef SENSORFILE_H
#define SENSORFILE_H

#include <string>

#include "SensorExport.h"
#include "SensorTypes.h"

struct ModuleConfig;
struct ia_dynamic_params_attr_st;
class TiXmlDocument;
class TiXmlElement;

#define SENSOR_FIELD_VALUE_LEN 10

SENSOR_API int keyValToFile(char* p_szFileName, KeyVal* p_pKeyVal, u32 p_nKeyValSum);
SENSOR_API int keyValFromFile(char* p_szFileName, KeyVal* p_pKeyVal, u32 p_nKeyValNum);
SENSOR_API int saveToFile(char* p_szFileName, char* p_pData, INT64 p_nLen);
SENSOR_API int loadFromFile(const char* p_szFileName, char* p_pBuf, INT64 p_nLen);
SENSOR_API INT64 getFileLen(const char* p_szFileName);
SENSOR_API int setVersion(u32 p_nVersion);
SENSOR_API int getVersion(u32* p_pnVersion);

// Field "name=value)" of a detail text. The value is copied into a buffer of
// p_nValSize bytes (SENSOR_FIELD_VALUE_LEN for the module's callers); a longer
// value is cut to p_nValSize - 1 characters and terminated.
SENSOR_API int getDetailFieldToStr(const char* p_szDetail, const char* p_szName, char* p_szVal,
                                   u32 p_nValSize);
SENSOR_API int getDetailFieldTou32(const char* p_szDetail, const char* p_szName, u32* p_pnVal);

SENSOR_API int mergeStyle(const ModuleConfig* p_pstModuleConfig, char** p_pszUIStyle,
                          const char* p_szStyleDiversity);
SENSOR_API int updateStyleTab(TiXmlDocument* p_pDocStyle, const char* p_szOperation,
                              const char* p_szTabKey, const TiXmlElement* p_pNewTab);

SENSOR_API int getDnaStyle(const char* p_szStyle, std::string& p_strDnaStyle);
SENSOR_API int doDnaStyle(TiXmlElement* p_pElement, int p_nCmd,
                          const ia_dynamic_params_attr_st* p_pstAttr);

// Collects the (id, value) pairs of a style into at most p_nCapacity records.
SENSOR_API int getFctData(const char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                          u32 p_nCapacity);
SENSOR_API int style2KeyVal(const TiXmlElement* p_pElement, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                            u32 p_nCapacity);

#endif
