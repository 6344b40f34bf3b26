// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/usb_device.h"

namespace t6 {

const char* UsbStatusText(UsbStatus status) {
    switch (status) {
        case UsbStatus::Ok: return "ok";
        case UsbStatus::Timeout: return "timeout";
        case UsbStatus::NoDevice: return "no device";
        case UsbStatus::Access: return "access denied";
        case UsbStatus::Busy: return "busy";
        case UsbStatus::NotFound: return "not found";
        case UsbStatus::NotSupported: return "not supported";
        case UsbStatus::Pipe: return "stalled";
        case UsbStatus::Io: return "I/O error";
    }
    return "unknown";
}

}  // namespace t6
