// What flush returns when the current scheme's window stops it: nothing is
// written then. Any other non-zero result is the parameter file writer's.
#ifndef SENSORFLUSHRESULT_H
#define SENSORFLUSHRESULT_H

enum SensorFlushResult {
    SNS_FLUSH_WRITTEN = 0,
    // start hour × 100 + start minute lies past 2400
    SNS_FLUSH_START_PAST_DAY = 505,
    // end hour × 100 + end minute lies past 2400
    SNS_FLUSH_END_PAST_DAY = 506,
    // the start is not before the end
    SNS_FLUSH_START_NOT_BEFORE_END = 507,
};

#endif
