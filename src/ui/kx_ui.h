// Everything the program uses of the UI layer, in one include.
#pragma once

#include "ui/container_ui.h"
#include "ui/control_factory.h"
#include "ui/control_ui.h"
#include "ui/dialog_builder.h"
#include "ui/label_button_ui.h"
#include "ui/layouts.h"
#include "ui/notify_pump.h"
#include "ui/option_ui.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/resource_context.h"
#include "ui/resource_manager.h"
#include "ui/ui_thread.h"
#include "ui/ui_types.h"
#include "ui/window_impl_base.h"
