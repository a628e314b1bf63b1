/*
 * Defines the data layer's logging category, with info messages and above enabled.
 */
#include "uDataLog.h"

Q_LOGGING_CATEGORY(lcData, "zr907.data", QtInfoMsg)
