/*
 * Creates and destroys the record of a remote notification; the record takes over the dictionary
 * given to Create and Destroy gives it back.
 */
#include "Platform/Notifications/RemoteNotificationRecord.h"

#include "Platform/Notifications/PlatformValue.h"
#include "Runtime/Core/Memory/MemoryManager.h"

RemoteNotificationRecord* RemoteNotificationRecord::Create(const char* alertBody, bool hasAction,
                                                           int32_t badgeNumber, const char* soundName,
                                                           PlatformValue* userInfo)
{
    RemoteNotificationRecord* record = PLIMO_NEW(RemoteNotificationRecord, kMemDefault){
        // The initializers follow the order of the struct's fields, so reordering the fields means
        // reordering these. The flag is stored as 1 or 0.
        core::string(alertBody != nullptr ? alertBody : "", kMemString), hasAction ? 1 : 0, badgeNumber,
        core::string(soundName != nullptr ? soundName : "", kMemString), userInfo};
    return record;
}

void RemoteNotificationRecord::Destroy(RemoteNotificationRecord* record)
{
    if (record == nullptr)
        return;
    // The record holds a plain pointer, so deleting it alone would leave the dictionary allocated.
    PlatformValue::Release(record->userInfo);
    record->userInfo = nullptr;
    PLIMO_DELETE(record, kMemDefault);
}
