#pragma once

#include <QLoggingCategory>

// The data layer's logging category ("zr907.data").
Q_DECLARE_LOGGING_CATEGORY(lcData)
