#!/usr/bin/env python3
"""Writes the designer forms of the settings pages (settings/*.ui) from the
tables below: one entry per widget with its class, parent, geometry and
properties. Run it again after changing a table; the forms are committed."""
import os
from xml.sax.saxutils import escape

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
BLUE = "background-color: rgb(0, 147, 208);\ncolor: rgb(255, 255, 255);"


def prop(name, value):
    if isinstance(value, bool):
        return '<property name="%s"><bool>%s</bool></property>' % (name, 'true' if value else 'false')
    if isinstance(value, int):
        return '<property name="%s"><number>%d</number></property>' % (name, value)
    if isinstance(value, tuple) and value[0] == 'enum':
        return '<property name="%s"><enum>%s</enum></property>' % (name, value[1])
    if isinstance(value, tuple) and value[0] == 'set':
        return '<property name="%s"><set>%s</set></property>' % (name, value[1])
    if isinstance(value, tuple) and value[0] == 'font':
        _, family, points, px = value
        parts = []
        if family:
            parts.append('<family>%s</family>' % family)
        if points:
            parts.append('<pointsize>%d</pointsize>' % points)
        return '<property name="%s"><font>%s</font></property>' % (name, ''.join(parts))
    if isinstance(value, tuple) and value[0] == 'pixmap':
        return '<property name="%s"><pixmap resource="SettingsPages.qrc">%s</pixmap></property>' % (name, value[1])
    if isinstance(value, tuple) and value[0] == 'icon':
        return ('<property name="%s"><iconset resource="SettingsPages.qrc"><normaloff>%s</normaloff>%s'
                '</iconset></property>') % (name, value[1], value[1])
    if isinstance(value, tuple) and value[0] == 'size':
        return '<property name="%s"><size><width>%d</width><height>%d</height></size></property>' % (
            name, value[1], value[2])
    if isinstance(value, tuple) and value[0] == 'raw':
        return '<property name="%s"><string notr="true">%s</string></property>' % (name, escape(value[1]))
    if name in ('styleSheet', 'format'):
        return '<property name="%s"><string notr="true">%s</string></property>' % (name, escape(value))
    return '<property name="%s"><string>%s</string></property>' % (name, escape(value))


def geometry(x, y, w, h):
    return ('<property name="geometry"><rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height>'
            '</rect></property>') % (x, y, w, h)


def widget_xml(w, children):
    cls, name, parent, geo, props = w
    out = ['<widget class="%s" name="%s">' % (cls, name)]
    if geo:
        out.append(geometry(*geo))
    for k, v in props:
        out.append(prop(k, v))
    if cls == 'QComboBox':
        for item in dict(props).get('_items', []):
            pass
    for c in children.get(name, []):
        out.append(widget_xml(c, children))
    out.append('</widget>')
    return '\n'.join(out)


def write_form(cls_name, base, size, top_props, widgets, central=None, tabstops=None):
    children = {}
    for w in widgets:
        children.setdefault(w[2], []).append(w)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">',
           '<class>%s</class>' % cls_name, '<widget class="%s" name="%s">' % (base, cls_name),
           geometry(0, 0, size[0], size[1])]
    for k, v in top_props:
        out.append(prop(k, v))
    if central:
        out.append('<widget class="QWidget" name="%s">' % central)
        for c in children.get(central, []):
            out.append(widget_xml(c, children))
        out.append('</widget>')
    else:
        for c in children.get(cls_name, []):
            out.append(widget_xml(c, children))
    out.append('</widget>')
    if tabstops:
        out.append('<tabstops>' + ''.join('<tabstop>%s</tabstop>' % t for t in tabstops) + '</tabstops>')
    out.append('<resources><include location="SettingsPages.qrc"/></resources>')
    out.append('<connections/>')
    out.append('</ui>')
    with open(os.path.join(OUT, cls_name + '.ui'), 'w') as f:
        f.write('\n'.join(out) + '\n')


VERDANA = ('font', 'Verdana', 0, 0)
V10 = ('font', 'Verdana', 10, 0)
PT10 = ('font', None, 10, 0)

# ---- main window -----------------------------------------------------------
B = 'widgetBase'
write_form('CMainWindow', 'QMainWindow', (540, 510),
           [('windowTitle', 'CMainWindow'), ('windowIcon', ('icon', ':/new/prefix1/settings.ico'))], [
    ('QLabel', 'lblTitle', 'centralWidget', (0, 0, 539, 81), [
        ('styleSheet', "background-image: url(:/new/prefix1/TOP-BAR.png);\nimage: url(:/new/prefix1/tessalobig.png);"),
        ('text', ('raw', ''))]),
    ('QWidget', 'widgetBase', 'centralWidget', (1, 80, 538, 429),
     [('styleSheet', 'background-color: rgb(255, 255, 255);')]),
    ('QWidget', 'widgetForm', B, (10, 65, 521, 301), [('styleSheet', 'background-color: rgb(231,231,231);')]),
    ('QPushButton', 'btnLanSetting', B, (10, 10, 111, 25),
     [('font', VERDANA), ('styleSheet', 'border-color: rgb(0,147,208);'), ('text', 'LAN Settings'), ('flat', False)]),
    ('QPushButton', 'btnRoomSettings', B, (122, 10, 150, 25),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Room Name/ Code')]),
    ('QPushButton', 'btnConfiguration', B, (273, 10, 125, 25),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Configurations')]),
    ('QPushButton', 'btnSysControl', B, (399, 10, 137, 25),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'System Controls')]),
    ('QPushButton', 'btnWallpapr', B, (10, 35, 111, 24),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Wallpaper')]),
    ('QPushButton', 'btnThirdParty', B, (122, 35, 150, 24),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Third Party Apps')]),
    ('QPushButton', 'btnAuthentication', B, (273, 35, 125, 24),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Authentication')]),
    ('QPushButton', 'btnWifi', B, (399, 35, 137, 24),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Wifi')]),
    ('QPushButton', 'btnKBoard', B, (20, 370, 51, 40),
     [('styleSheet', 'background-image: url(:/new/prefix1/KeyBoard.png);'), ('text', ('raw', '')), ('flat', True)]),
    ('QPushButton', 'btnBrowser', B, (88, 370, 51, 40),
     [('text', ('raw', '')), ('icon', ('icon', ':/new/prefix1/ImgBrowser.png')), ('iconSize', ('size', 32, 32)),
      ('flat', True)]),
    ('QPushButton', 'btnShutdown', B, (270, 385, 125, 25),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'ShutDown')]),
    ('QPushButton', 'btnReboot', B, (400, 385, 125, 25),
     [('font', VERDANA), ('styleSheet', BLUE), ('text', 'Reboot')]),
    ('QPushButton', 'btnClose', 'centralWidget', (523, 0, 16, 16),
     [('styleSheet', 'background-image: url(:/new/prefix1/CLOSE.png);'), ('text', ('raw', '')), ('flat', True)]),
    ('QLabel', 'lblVersion', 'centralWidget', (430, 60, 111, 16), [('font', V10), ('text', ('raw', ''))]),
    ('QLabel', 'lblSeting', 'centralWidget', (220, 60, 90, 13), [('text', 'SETTINGS')]),
], central='centralWidget',
   tabstops=['btnLanSetting', 'btnRoomSettings', 'btnConfiguration', 'btnSysControl', 'btnWallpapr',
             'btnAuthentication', 'btnWifi', 'btnKBoard', 'btnReboot', 'btnClose'])

# ---- LAN page ----------------------------------------------------------------
WHITE = 'background-color: rgb(255, 255, 255);'
lan = []
for i, (lbl, le, cap, y, lw) in enumerate([
        ('lblIPAddr', 'leIPAddrs', 'IP Address', 35, 140), ('lblSubMask', 'leSubMask', 'Subnet Mask', 80, 140),
        ('lblDfaultGateway', 'leDfaultGateway', 'Default Gateway', 125, 140),
        ('lblDNSSrvr1', 'leDNSSrvr1', 'DNS Server1', 170, 140), ('lblDNSSrvr2', 'leDNSSrvr2', 'DNS Server2', 200, 91)]):
    extra = [('enabled', False)] if lbl == 'lblDNSSrvr2' else []
    lan.append(('QLabel', lbl, 'CLANSetting', (55, y, lw, 20), [('font', V10), ('text', cap)] + extra))
    lan.append(('QLineEdit', le, 'CLANSetting', (215, y, 210, 25), [('font', V10), ('styleSheet', WHITE)] + extra))
lan.append(('QPushButton', 'btnAplySeting', 'CLANSetting', (215, 230, 125, 25),
            [('font', V10), ('styleSheet', BLUE), ('text', 'Apply Settings')]))
write_form('CLANSetting', 'QWidget', (470, 279), [('windowTitle', 'Form')], lan)

# ---- Configurations page -------------------------------------------------------
GROUP = ("QGroupBox {\n    border: 1px solid gray;\n    border-radius: 9px;\n    margin-top: 0.5em;\n}\n"
         "QGroupBox::title {\n    subcontrol-origin: margin;\n    left: 10px;\n    padding: 0 3px 0 3px;\n}\n")
C = 'cConfiguration'
write_form(C, 'QWidget', (521, 301), [('windowTitle', 'Form'), ('font', ('font', 'Verdana', 13, 0))], [
    ('QGroupBox', 'groupBoxPath', C, (20, 167, 461, 61),
     [('font', PT10), ('styleSheet', GROUP), ('title', 'Collaboration Data Directory path')]),
    ('QPushButton', 'btnOpenDir', 'groupBoxPath', (20, 20, 31, 23), [('text', '...')]),
    ('QLabel', 'label', 'groupBoxPath', (70, 25, 361, 16), [('text', 'C:\\TessaloData')]),
    ('QCheckBox', 'chkActvatPIP', C, (10, 69, 151, 17), [('font', PT10), ('text', 'Activate PIP Mode')]),
    ('QCheckBox', 'chkActvateSysLog', C, (300, 69, 210, 17), [('font', PT10), ('text', 'Activate System Log')]),
    ('QCheckBox', 'chkMediaMod', C, (10, 117, 171, 17), [('font', PT10), ('text', 'Activate Media Mode')]),
    ('QCheckBox', 'chkQuikClintAcess', C, (300, 117, 211, 17),
     [('font', PT10), ('text', 'Enable Quick Client Access')]),
    ('QPushButton', 'btnResetPIP', C, (158, 67, 132, 23),
     [('font', ('font', 'Verdana', 9, 0)), ('styleSheet', BLUE), ('text', 'Reset PIP Button')]),
    ('QCheckBox', 'chkEnergySaverMode', C, (10, 147, 225, 17),
     [('font', PT10), ('text', 'Activate Energy Saver Mode')]),
    ('QCheckBox', 'chkNotStrtHDMIinput', C, (10, 30, 275, 17),
     [('font', PT10), ('text', 'Do not start HDMI input on startup')]),
])

# ---- Wallpaper page ------------------------------------------------------------------
W = 'cWallpaper'
write_form(W, 'QWidget', (520, 307), [('windowTitle', 'Form'), ('font', V10)], [
    ('QPushButton', 'btnSetWallpaper', W, (370, 270, 141, 23),
     [('font', V10), ('styleSheet', BLUE), ('text', 'Upload Wallpaper')]),
    ('QLabel', 'lblWallpaper', W, (10, 10, 500, 251),
     [('styleSheet', 'background-color: rgb(0, 0, 0);'), ('text', ('raw', '')), ('scaledContents', True)]),
    ('QPushButton', 'btnImportWallpapers', W, (220, 270, 141, 23),
     [('font', V10), ('styleSheet', BLUE), ('text', 'Import Wallpaper')]),
    ('QComboBox', 'cmbWallpaperList', W, (10, 270, 201, 24), []),
])

# ---- System Controls page ---------------------------------------------------------
S = 'cSysCtrl'
tools = []
for name, text, icon, ih, geo in [
        ('btnAudio', 'Audio', 'Audio.png', 70, (20, 10, 101, 71)),
        ('btnDisplay', 'Display', 'Display.PNG', 70, (210, 10, 101, 71)),
        ('btnLogFolder', 'Log Folder', 'Folder.png', 70, (390, 10, 101, 73)),
        ('btnSysHealth', 'System Health', 'SystemHealth.png', 70, (20, 100, 101, 71)),
        ('btnClock', 'Clock', 'clock.png', 50, (390, 100, 101, 71)),
        ('btnTaskMngr', 'Task Manager', 'TaskManger.png', 45, (210, 100, 101, 71)),
        ('btnCtrlPanel', 'Control Panel', 'ControlPanel.png', 70, (210, 190, 101, 71)),
        ('btnLang', 'Language', 'Language.png', 45, (20, 190, 101, 71))]:
    tools.append(('QToolButton', name, S, geo,
                  [('text', text), ('icon', ('icon', ':/new/prefix1/' + icon)), ('iconSize', ('size', 100, ih)),
                   ('toolButtonStyle', ('enum', 'Qt::ToolButtonTextUnderIcon')), ('autoRaise', True)]))
write_form(S, 'QWidget', (561, 317),
           [('windowTitle', 'Form'), ('styleSheet', 'border-color: rgb(255, 255, 255);')], tools)

# ---- Wi-Fi page ---------------------------------------------------------------------
F = 'frameContainer'
write_form('cWifi', 'QWidget', (521, 301), [('windowTitle', 'Form')], [
    ('QRadioButton', 'rbWifiOn', 'cWifi', (17, 10, 109, 26), [('text', 'On'), ('autoExclusive', True)]),
    ('QRadioButton', 'rbWifiOff', 'cWifi', (210, 10, 109, 26), [('text', 'Off'), ('autoExclusive', True)]),
    ('QFrame', F, 'cWifi', (0, 60, 521, 241),
     [('frameShape', ('enum', 'QFrame::NoFrame')), ('frameShadow', ('enum', 'QFrame::Plain'))]),
    ('QLabel', 'lblSSID', F, (10, 10, 66, 21), [('text', 'SSID')]),
    ('QLabel', 'lblPassword', F, (10, 40, 66, 21), [('text', 'Password')]),
    ('QPushButton', 'btnApply', F, (130, 130, 97, 25), [('text', 'Apply')]),
    ('QLineEdit', 'lePassword', F, (130, 40, 181, 25),
     [('styleSheet', 'background-color:rgb(255,255,255);'), ('maxLength', 20),
      ('echoMode', ('enum', 'QLineEdit::Password'))]),
    ('QLineEdit', 'leSSID', F, (130, 10, 181, 25),
     [('styleSheet', 'background-color:rgb(255,255,255);'), ('maxLength', 8)]),
    ('QCheckBox', 'chkBoxEnableInternet', F, (130, 100, 171, 21), [('text', 'Enable Internet')]),
    ('QGroupBox', 'grpUSBCreator', F, (5, 160, 371, 71), [('title', 'USB Creator')]),
    ('QCheckBox', 'chkWindowsClient', 'grpUSBCreator', (10, 30, 131, 21),
     [('text', 'Windows Client'), ('checked', True)]),
    ('QCheckBox', 'chkMacClient', 'grpUSBCreator', (140, 30, 101, 21), [('text', 'Mac Client'), ('checked', True)]),
    ('QPushButton', 'btnCreateUSB', 'grpUSBCreator', (260, 30, 100, 24), [('text', 'Create')]),
    ('QLabel', 'lblSSIDErr', F, (350, 12, 22, 20),
     [('text', ('raw', '')), ('pixmap', ('pixmap', ':/new/prefix1/notvalid.png'))]),
    ('QLabel', 'lblPasswordErr', F, (350, 42, 22, 20),
     [('text', ('raw', '')), ('pixmap', ('pixmap', ':/new/prefix1/notvalid.png'))]),
    ('QComboBox', 'cmbChannelList', F, (130, 70, 181, 24),
     [('styleSheet', 'background-color:rgb(255,255,255);'), ('maxVisibleItems', 11)]),
    ('QLabel', 'lblChannelList', F, (10, 70, 59, 21), [('text', 'Channels')]),
    ('QLabel', 'lblErrMsg', 'cWifi', (20, 40, 471, 21),
     [('font', PT10), ('styleSheet', 'color:rgb(255,0,0);'), ('text', ('raw', '')), ('wordWrap', True)]),
])

# ---- System health window -----------------------------------------------------------
rows = [('lblChatSrvr', 'Chat Server', 81, 'frmChatSrvr', 30),
        ('lblMediaplyr', 'Media Player', 91, 'frmMediaplyr', 70),
        ('lblPresentViwr', 'Presentation Viewer', 141, 'frmPresentViwr', 110),
        ('lblPViwrIPad', 'Presentation Viewer iPAD/ Android', 231, 'frmPViwrIPad', 150),
        ('lblFileSharSrvr', 'File Sharing Server', 141, 'frmFileSharSrvr', 190),
        ('lblWebSrvr', 'Web Server', 81, 'frmWebSrvr', 230),
        ('lblDBSrvr', 'Database Server', 111, 'frmDBSrvr', 270),
        ('lblShareCollab', 'Share Screen Server', 231, 'frmShareCollab', 310)]
health = [('QGroupBox', 'groupBox', 'cSysHealth', (10, 30, 501, 350),
           [('font', V10), ('styleSheet', GROUP), ('title', 'Application List and Status')])]
for lbl, cap, w, frm, y in rows:
    health.append(('QLabel', lbl, 'groupBox', (65, y, w, 16), [('font', V10), ('text', cap)]))
    health.append(('QFrame', frm, 'groupBox', (320, y, 41, 16),
                   [('styleSheet', 'background-color: rgb(170,170,170);'),
                    ('frameShape', ('enum', 'QFrame::Box')), ('frameShadow', ('enum', 'QFrame::Plain'))]))
health.append(('QPushButton', 'btnChkStatus', 'cSysHealth', (390, 400, 121, 21),
               [('font', V10), ('styleSheet', BLUE), ('text', 'Check Status')]))
write_form('cSysHealth', 'QWidget', (531, 469),
           [('windowTitle', 'Tessalo System Health'),
            ('styleSheet', 'background-color: rgb(255, 255, 255);\nborder-color: rgb(0, 0, 0);')], health)
