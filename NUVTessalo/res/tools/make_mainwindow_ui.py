#!/usr/bin/python3
"""Writes shell/CMainWindow.ui, the main window's designer form.

The form is generated because its palettes are long and repetitive; run this
script again after changing a widget below and commit both files.
"""
import os, sys
from xml.sax.saxutils import escape

def color(r, g, b, a=255):
    return '<color alpha="%d"><red>%d</red><green>%d</green><blue>%d</blue></color>' % (a, r, g, b)

def palette(roles):
    """roles: {group: [(role, (r,g,b[,a])), ...]} for active/inactive/disabled."""
    out = ['<property name="palette"><palette>']
    for group in ("active", "inactive", "disabled"):
        out.append('<%s>' % group)
        for role, c in roles.get(group, []):
            out.append('<colorrole role="%s"><brush brushstyle="SolidPattern">%s</brush></colorrole>' % (role, color(*c)))
        out.append('</%s>' % group)
    out.append('</palette></property>')
    return ''.join(out)

def same(roles):
    return {"active": roles, "inactive": roles, "disabled": roles}

def prop(name, kind, value):
    if kind == "rect":
        x, y, w, h = value
        return '<property name="%s"><rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height></rect></property>' % (name, x, y, w, h)
    if kind == "size":
        return '<property name="%s"><size><width>%d</width><height>%d</height></size></property>' % (name, value[0], value[1])
    if kind == "string":
        return '<property name="%s"><string>%s</string></property>' % (name, escape(value))
    if kind == "nstring":   # not translated
        return '<property name="%s"><string notr="true">%s</string></property>' % (name, escape(value))
    if kind == "bool":
        return '<property name="%s"><bool>%s</bool></property>' % (name, "true" if value else "false")
    if kind == "enum":
        return '<property name="%s"><enum>%s</enum></property>' % (name, value)
    if kind == "set":
        return '<property name="%s"><set>%s</set></property>' % (name, value)
    if kind == "number":
        return '<property name="%s"><number>%d</number></property>' % (name, value)
    if kind == "double":
        return '<property name="%s"><double>%s</double></property>' % (name, value)
    if kind == "pixmap":
        return '<property name="%s"><pixmap resource="../res/OroImages.qrc">%s</pixmap></property>' % (name, value)
    if kind == "icon":
        return ('<property name="%s"><iconset resource="../res/OroImages.qrc"><normaloff>%s</normaloff>%s</iconset></property>'
                % (name, value, value))
    if kind == "cursor":
        return '<property name="%s"><cursorShape>%s</cursorShape></property>' % (name, value)
    raise ValueError(kind)

def widget(cls, name, props, children="", zorder=()):
    z = "".join("<zorder>%s</zorder>" % n for n in zorder)
    return '<widget class="%s" name="%s">%s%s%s</widget>' % (cls, name, "".join(props), children, z)

TRANSPARENT_BLACK = (0, 0, 0, 0)
BLUE = (27, 127, 197)

def line_edit_palette(disabled_base=None):
    act = [("Base", TRANSPARENT_BLACK), ("Window", (255, 255, 255, 0))]
    dis = [("Base", disabled_base if disabled_base else (255, 255, 255, 0)), ("Window", (255, 255, 255, 0))]
    return palette({"active": act, "inactive": act, "disabled": dis})

after_login_palette = palette({
    "active": [("WindowText", (0, 0, 0)), ("Base", (255, 255, 255)), ("Window", (232, 232, 232))],
    "inactive": [("WindowText", (0, 0, 0)), ("Base", (255, 255, 255)), ("Window", (232, 232, 232))],
    "disabled": [("WindowText", (127, 127, 127)), ("Base", (232, 232, 232)), ("Window", (232, 232, 232))],
})

def label(name, rect, text="", extra=()):
    return widget("QLabel", name, [prop("geometry", "rect", rect), prop("text", "string", text)] + list(extra))

def mark(name, rect, tooltip, extra=()):
    return widget("QLabel", name, [prop("geometry", "rect", rect), prop("toolTip", "string", tooltip),
                                   prop("text", "string", ""), prop("pixmap", "pixmap", ":/l/notvalid.png")] + list(extra))

advance = "".join([
    label("mcLabelUserName", (20, 10, 101, 16), "User Name"),
    label("mcLabelPassword", (20, 40, 101, 16), "Password"),
    widget("QLineEdit", "mcLineEditUserName", [
        prop("geometry", "rect", (140, 10, 191, 21)),
        palette({"active": [("Base", (27, 127, 197, 0)), ("Window", (2, 127, 197, 0))],
                 "inactive": [("Base", (27, 127, 197, 0)), ("Window", (2, 127, 197, 0))],
                 "disabled": [("Base", (2, 127, 197, 0)), ("Window", (2, 127, 197, 0))]}),
        prop("focusPolicy", "enum", "Qt::WheelFocus")]),
    widget("QLineEdit", "mcLineEditPassword", [
        prop("geometry", "rect", (140, 40, 191, 21)), line_edit_palette(BLUE),
        prop("focusPolicy", "enum", "Qt::WheelFocus"), prop("echoMode", "enum", "QLineEdit::Password")]),
    mark("mclabelPassAvail", (340, 40, 22, 20), "<html><head/><body><p>Please enter correct password</p></body></html>"),
])

login = "".join([
    widget("QLabel", "mclabelloginBackgroung", [
        prop("geometry", "rect", (0, 0, 400, 400)), prop("frameShape", "enum", "QFrame::WinPanel"),
        prop("frameShadow", "enum", "QFrame::Raised"), prop("lineWidth", "number", 1), prop("midLineWidth", "number", 0),
        prop("text", "string", ""), prop("pixmap", "pixmap", ":/l/login_back.png")]),
    widget("QPushButton", "mcpushbtnLoginClose", [
        prop("geometry", "rect", (377, 5, 15, 15)), prop("text", "string", ""),
        prop("icon", "icon", ":/l/login_back_cross.png"), prop("iconSize", "size", (15, 15)), prop("flat", "bool", True)]),
    widget("QLineEdit", "mcLineEditNickName", [
        prop("geometry", "rect", (150, 150, 191, 21)), line_edit_palette(), prop("mouseTracking", "bool", False),
        prop("focusPolicy", "enum", "Qt::WheelFocus"), prop("acceptDrops", "bool", False),
        prop("cursorMoveStyle", "enum", "Qt::LogicalMoveStyle")]),
    label("mcLableLocation", (30, 110, 101, 21), "Room Name",
          [prop("textFormat", "enum", "Qt::AutoText"), prop("scaledContents", "bool", True)]),
    label("mclabelNickname", (30, 150, 101, 16), "Nick Name"),
    widget("QCheckBox", "mcBtnAdvance", [prop("geometry", "rect", (30, 230, 101, 20)), prop("text", "string", "Advance"),
                                         prop("tristate", "bool", False)]),
    widget("QWidget", "mcWidgetAdvanceFeature", [prop("geometry", "rect", (10, 260, 371, 80)),
                                                 prop("autoFillBackground", "bool", False)], advance),
    widget("QPushButton", "mcpushBtnLogin", [
        prop("geometry", "rect", (260, 230, 81, 21)),
        palette(same([("WindowText", (255, 255, 255)), ("Button", BLUE), ("Text", (255, 255, 255)),
                      ("ButtonText", (255, 255, 255)), ("Base", BLUE), ("Window", BLUE)])),
        prop("focusPolicy", "enum", "Qt::WheelFocus"), prop("autoFillBackground", "bool", False),
        prop("styleSheet", "nstring", "background-color:rgb(27,127,197);\ncolor:rgb(255, 255, 255);"),
        prop("text", "string", "Login"), prop("default", "bool", False), prop("flat", "bool", False)]),
    widget("QLineEdit", "mcLineEditRoomCode", [
        prop("geometry", "rect", (150, 190, 191, 21)), line_edit_palette(BLUE),
        prop("focusPolicy", "enum", "Qt::WheelFocus"), prop("cursorMoveStyle", "enum", "Qt::LogicalMoveStyle")]),
    label("mclabelRoomCode", (30, 190, 101, 16), "Room Code"),
    widget("QComboBox", "mcCmbboxLocation", [
        prop("geometry", "rect", (147, 110, 197, 26)), prop("focusPolicy", "enum", "Qt::ClickFocus"),
        prop("autoFillBackground", "bool", False), prop("editable", "bool", True), prop("frame", "bool", True)]),
    mark("mclabelLocAvail", (350, 110, 22, 20),
         "<html><head/><body><table><tr><td nowrap>Please provide a location to start</td></tr></table></body></html>",
         [prop("minimumSize", "size", (0, 0)), prop("textInteractionFlags", "set", "Qt::NoTextInteraction")]),
    mark("mclabelRCAvail", (350, 190, 22, 20), "<html><head/><body><p>Please enter room code</p></body></html>"),
    mark("mclabelNNAvail", (350, 150, 22, 20), "<html><head/><body><p>Please enter your nick name</p></body></html>"),
    widget("QToolButton", "mbtnTeslSetting", [
        prop("geometry", "rect", (10, 340, 71, 51)), prop("focusPolicy", "enum", "Qt::NoFocus"),
        prop("contextMenuPolicy", "enum", "Qt::NoContextMenu"), prop("styleSheet", "nstring", "border:none"),
        prop("text", "string", "Settings"), prop("icon", "icon", ":/l/tessalosetting.png"),
        prop("iconSize", "size", (39, 53)), prop("toolButtonStyle", "enum", "Qt::ToolButtonTextUnderIcon"),
        prop("autoRaise", "bool", False)]),
    widget("QLabel", "mlblgif", [prop("geometry", "rect", (350, 230, 20, 20)), prop("text", "string", ""),
                                 prop("pixmap", "pixmap", ":/l/loading.gif"), prop("scaledContents", "bool", True)]),
    widget("QLabel", "mlblmsg", [prop("geometry", "rect", (71, 300, 290, 20)),
                                 prop("styleSheet", "nstring", "color: rgb(255, 0, 0);"), prop("text", "string", ""),
                                 prop("alignment", "set", "Qt::AlignCenter")]),
    widget("QLabel", "mlabelVersion", [prop("geometry", "rect", (235, 350, 150, 15)),
                                       prop("styleSheet", "nstring", "color: rgb(27, 127, 197);"),
                                       prop("text", "string", "V-1.4.0514.168"),
                                       prop("alignment", "set", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter")]),
    widget("QLabel", "mlabelPowerd", [prop("geometry", "rect", (194, 370, 191, 20)),
                                      prop("styleSheet", "nstring", "color: rgb(27, 127, 197);"),
                                      prop("text", "string", "Powered By Nuvalight"),
                                      prop("alignment", "set", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter")]),
])

def top_tool(name, rect, text, icon, extra=()):
    return widget("QToolButton", name, [prop("geometry", "rect", rect), prop("styleSheet", "nstring", "border:none"),
                                        prop("text", "string", text), prop("icon", "icon", icon),
                                        prop("iconSize", "size", (80, 60)),
                                        prop("toolButtonStyle", "enum", "Qt::ToolButtonTextUnderIcon"),
                                        prop("autoRaise", "bool", True)] + list(extra))

def small(name, rect, icon, size, extra=()):
    return widget("QPushButton", name, [prop("geometry", "rect", rect), prop("text", "string", ""),
                                        prop("icon", "icon", icon), prop("iconSize", "size", size),
                                        prop("flat", "bool", True)] + list(extra))

topbar = "".join([
    widget("QLabel", "mcLabelImageTopBar", [
        prop("geometry", "rect", (0, 0, 545, 86)),
        '<property name="sizePolicy"><sizepolicy hsizetype="Fixed" vsizetype="Fixed"><horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>',
        prop("text", "string", ""), prop("pixmap", "pixmap", ":/l/TOP-BAR.png")]),
    top_tool("mcpushbtnFeature", (50, 0, 80, 80), "Features", ":/l/FEATURES.png", [prop("autoFillBackground", "bool", False)]),
    top_tool("mcpushbtnDisplay", (225, 0, 90, 80), "Display Me", ":/l/PRESENT-OFF.png", [
        palette(same([("Button", (232, 232, 232)), ("Base", (255, 255, 255)), ("Window", (232, 232, 232))])),
        prop("acceptDrops", "bool", True), prop("layoutDirection", "enum", "Qt::LeftToRight"),
        prop("accessibleName", "string", "PRESENT-OFF")]),
    top_tool("mcpushbtnParticipantlist", (410, 0, 80, 80), "Participants", ":/l/PARTICIPANTS.png"),
    small("mcpushbtnclose", (526, 3, 15, 15), ":/l/CLOSE.png", (15, 15)),
    small("mcpushbtnhelp", (526, 35, 15, 15), ":/l/HELP.png", (15, 15)),
    small("mcpushbtnminimize", (526, 65, 15, 15), ":/l/MINIMIZE.png", (15, 15)),
    small("mbtnpause", (195, 30, 27, 23), ":/l/pausedisp.png", (27, 23), [prop("accessibleName", "string", "pause")]),
    small("mbtnPushFull", (320, 30, 27, 23), ":/l/fullscreen.png", (27, 23)),
])

after = "".join([
    widget("QWidget", "mcWidgetTopBar", [
        prop("geometry", "rect", (22, 0, 545, 86)),
        '<property name="sizePolicy"><sizepolicy hsizetype="Fixed" vsizetype="Fixed"><horstretch>0</horstretch><verstretch>0</verstretch></sizepolicy></property>',
        after_login_palette, prop("acceptDrops", "bool", True)], topbar),
    small("mbuttonNUVLogo", (0, 0, 22, 86), ":/l/Nuvalight.png", (22, 86), [prop("acceptDrops", "bool", True)]),
    widget("QWidget", "mcWidgetMainWhite", [
        prop("geometry", "rect", (22, 87, 544, 510)), prop("maximumSize", "size", (547, 514)),
        palette({"active": [("WindowText", (255, 255, 255)), ("Base", (255, 255, 255)), ("Window", (255, 255, 255))],
                 "inactive": [("WindowText", (255, 255, 255)), ("Base", (255, 255, 255)), ("Window", (255, 255, 255))],
                 "disabled": [("WindowText", (127, 127, 127)), ("Base", (255, 255, 255)), ("Window", (255, 255, 255))]}),
        prop("autoFillBackground", "bool", True)]),
    widget("QFrame", "mFrameBorder", [
        prop("geometry", "rect", (21, 86, 546, 512)),
        prop("styleSheet", "nstring", "background-color: rgb(195, 195, 195);"),
        prop("frameShape", "enum", "QFrame::StyledPanel"), prop("frameShadow", "enum", "QFrame::Plain"),
        prop("lineWidth", "number", 1), prop("midLineWidth", "number", 0)]),
])

central = "".join([
    widget("QWidget", "mwidgetLogin", [prop("geometry", "rect", (80, 1, 400, 400))], login),
    widget("QWidget", "mWidgetAfterLogin", [prop("geometry", "rect", (0, 0, 569, 600)), after_login_palette,
                                            prop("acceptDrops", "bool", True)], after,
           ("mFrameBorder", "mcWidgetTopBar", "mbuttonNUVLogo", "mcWidgetMainWhite")),
])

window = widget("QMainWindow", "CMainWindow", [
    prop("enabled", "bool", True), prop("geometry", "rect", (0, 0, 569, 600)),
    palette(same([("Base", (255, 255, 255, 0)), ("Window", (255, 255, 255, 0))])),
    prop("cursor", "cursor", "ArrowCursor"), prop("acceptDrops", "bool", True),
    prop("windowTitle", "string", "Tessalo"), prop("windowIcon", "icon", ":/l/icon-32x32.png"),
    prop("windowOpacity", "double", "1.000000000000000"),
    prop("toolButtonStyle", "enum", "Qt::ToolButtonTextUnderIcon")],
    widget("QWidget", "centralWidget", [], central, ("mWidgetAfterLogin", "mwidgetLogin")))

tabs = ["mcLineEditUserName", "mcLineEditPassword", "mcLineEditNickName", "mcLineEditRoomCode", "mcpushBtnLogin",
        "mcpushbtnLoginClose", "mbuttonNUVLogo", "mcpushbtnFeature", "mcpushbtnDisplay", "mcpushbtnParticipantlist",
        "mcpushbtnclose", "mcpushbtnminimize", "mbtnpause", "mbtnTeslSetting", "mcpushbtnhelp", "mbtnPushFull",
        "mcBtnAdvance"]

ui = ('<?xml version="1.0" encoding="UTF-8"?>\n<ui version="4.0">\n<class>CMainWindow</class>\n' + window +
      '\n<layoutdefault spacing="6" margin="11"/>\n<tabstops>' + "".join("<tabstop>%s</tabstop>" % t for t in tabs) +
      '</tabstops>\n<resources><include location="../res/OroImages.qrc"/></resources>\n<connections/>\n</ui>\n')

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "..", "shell", "CMainWindow.ui"), "w") as f:
    f.write(ui)
