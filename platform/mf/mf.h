#pragma once
// Every Media Foundation declaration the media source, the tool and the stand-ins use beyond
// what all toolchains declare.
#include "platform/mf/device_stream_attributes.h"
#include "platform/mf/ks_control.h"
#include "platform/mf/media_stream2.h"
#include "platform/mf/sample_allocator_control.h"
#include "platform/mf/sensor_profile.h"
#include "platform/mf/virtual_camera.h"
