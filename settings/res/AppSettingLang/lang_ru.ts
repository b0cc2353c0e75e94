<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CAdvanceIconSet</name>
    <message>
        <source>Set Application Names and Icons</source>
        <translation>Названия и значки приложений</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Значок</translation>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Название приложения</translation>
    </message>
    <message>
        <source>Change Icon</source>
        <translation>Сменить значок</translation>
    </message>
    <message>
        <source>Click Here</source>
        <translation>Нажмите здесь</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Открыть изображение</translation>
    </message>
    <message>
        <source>png Images (*.png )</source>
        <translation>Изображения PNG (*.png )</translation>
    </message>
</context>
<context>
    <name>CAuthentication</name>
    <message>
        <source>Activate Presentation Mode</source>
        <translation>Включить режим презентации</translation>
    </message>
    <message>
        <source>Authentication Mode</source>
        <translation>Режим аутентификации</translation>
    </message>
    <message>
        <source>Database Based</source>
        <translation>По базе данных</translation>
    </message>
    <message>
        <source>Active Directory</source>
        <translation>Active Directory</translation>
    </message>
    <message>
        <source>Active Directory Settings</source>
        <translation>Настройки Active Directory</translation>
    </message>
    <message>
        <source>Active Directory Domain</source>
        <translation>Домен Active Directory</translation>
    </message>
    <message>
        <source>Group Based</source>
        <translation>По группе</translation>
    </message>
    <message>
        <source>OU Based</source>
        <translation>По OU</translation>
    </message>
    <message>
        <source>Tessalo Group / OU</source>
        <translation>Группа / OU Tessalo</translation>
    </message>
    <message>
        <source>Active Directory Group / OU</source>
        <translation>Группа / OU Active Directory</translation>
    </message>
    <message>
        <source>Moderator</source>
        <translation>Модератор</translation>
    </message>
    <message>
        <source>Participant</source>
        <translation>Участник</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source> Group / OU</source>
        <translation> Группа / OU</translation>
    </message>
    <message>
        <source>Kindly reboot the server for impact.</source>
        <translation>Перезагрузите сервер, чтобы изменения вступили в силу.</translation>
    </message>
    <message>
        <source>Do you want to proceed?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Value can not be blank.</source>
        <translation>Значение не может быть пустым.</translation>
    </message>
    <message>
        <source>Please Select atleast one option from GroupBased and OUBased.</source>
        <translation>Выберите хотя бы один вариант: «По группе» или «По OU».</translation>
    </message>
    <message>
        <source>Preferences are updated. Please reboot the system.</source>
        <translation>Настройки обновлены. Перезагрузите систему.</translation>
    </message>
</context>
<context>
    <name>CLANSetting</name>
    <message>
        <source>IP Address</source>
        <translation>IP-адрес</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>Маска подсети</translation>
    </message>
    <message>
        <source>Default Gateway</source>
        <translation>Основной шлюз</translation>
    </message>
    <message>
        <source>DNS Server1</source>
        <translation>DNS-сервер 1</translation>
    </message>
    <message>
        <source>DNS Server2</source>
        <translation>DNS-сервер 2</translation>
    </message>
    <message>
        <source>Apply Settings</source>
        <translation>Применить настройки</translation>
    </message>
    <message>
        <source>There is a problem to apply network settings.</source>
        <translation>Не удалось применить сетевые настройки.</translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source>LAN Settings</source>
        <translation>Настройки LAN</translation>
    </message>
    <message>
        <source>Room Name/ Code</source>
        <translation>Имя/ код комнаты</translation>
    </message>
    <message>
        <source>Configurations</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>System Controls</source>
        <translation>Управление системой</translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation>Обои</translation>
    </message>
    <message>
        <source>Third Party Apps</source>
        <translation>Сторонние приложения</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Аутентификация</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>ShutDown</source>
        <translation>Выключить</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>SETTINGS</source>
        <translation>НАСТРОЙКИ</translation>
    </message>
    <message>
        <source>Wifi module is not available.</source>
        <translation>Модуль Wi-Fi недоступен.</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Подождите</translation>
    </message>
</context>
<context>
    <name>CRegionalLang</name>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>Выберите язык</translation>
    </message>
    <message>
        <source>Current language set to </source>
        <translation>Выбран язык: </translation>
    </message>
</context>
<context>
    <name>CRoomSettings</name>
    <message>
        <source>Room Code, Room Name Settings</source>
        <translation>Настройки кода и имени комнаты</translation>
    </message>
    <message>
        <source>Show Room Name on wallpaper</source>
        <translation>Показывать имя комнаты на обоях</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Activate Room Code</source>
        <translation>Включить код комнаты</translation>
    </message>
    <message>
        <source>Always Show on Wallpaper</source>
        <translation>Всегда показывать на обоях</translation>
    </message>
    <message>
        <source>Room Code Refresh Time (minutes)</source>
        <translation>Обновление кода комнаты (минуты)</translation>
    </message>
    <message>
        <source>Show Date Time on wallpaper</source>
        <translation>Показывать дату и время на обоях</translation>
    </message>
    <message>
        <source>Show Room Name/ Code on Second Display also (Dual Display only)</source>
        <translation>Показывать имя/ код комнаты и на втором экране (только с двумя экранами)</translation>
    </message>
    <message>
        <source>Note: Room Name/ Code will be shown only if they are active</source>
        <translation>Примечание: имя/ код комнаты показываются, только если они включены</translation>
    </message>
    <message>
        <source>Enabling a Custom Name require DNS server configuration, If you have DNS server in place then only use this function. Do you want to enable custom name feature?</source>
        <translation>Собственное имя требует настроенного DNS-сервера; используйте эту функцию, только если DNS-сервер есть. Включить собственное имя?</translation>
    </message>
</context>
<context>
    <name>CSCControl</name>
    <message>
        <source>You can not read network config file.</source>
        <translation>Не удаётся прочитать файл сетевой конфигурации.</translation>
    </message>
    <message>
        <source>There is a problem to apply network settings.</source>
        <translation>Не удалось применить сетевые настройки.</translation>
    </message>
    <message>
        <source>Prefrences not updated.</source>
        <translation>Настройки не обновлены.</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Настройки обновлены, перезагрузите систему.</translation>
    </message>
</context>
<context>
    <name>CSettingAuthentication</name>
    <message>
        <source>User Name</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;table&gt;&lt;tr&gt;&lt;td nowrap&gt;Please provide a location to start&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;table&gt;&lt;tr&gt;&lt;td nowrap&gt;Укажите место запуска&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>SETTING AUTHENTICATION</source>
        <translation>ВХОД В НАСТРОЙКИ</translation>
    </message>
    <message>
        <source>Unable to connect to database.</source>
        <translation>Не удаётся подключиться к базе данных.</translation>
    </message>
</context>
<context>
    <name>CSqlite</name>
    <message>
        <source>Unable to create and open connection with database.</source>
        <translation>Не удаётся установить соединение с базой данных.</translation>
    </message>
    <message>
        <source>Unable to execute command.</source>
        <translation>Не удаётся выполнить команду.</translation>
    </message>
</context>
<context>
    <name>CThirdPartyApp</name>
    <message>
        <source>Add Application exe files</source>
        <translation>Добавить файлы приложений (.exe)</translation>
    </message>
    <message>
        <source>Install Applications</source>
        <translation>Установить приложения</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Select Application</source>
        <translation>Выберите приложение</translation>
    </message>
    <message>
        <source>Exe Files (*.exe )</source>
        <translation>Файлы программ (*.exe )</translation>
    </message>
</context>
<context>
    <name>CVolumeSetting</name>
    <message>
        <source>Volume Control</source>
        <translation>Громкость</translation>
    </message>
    <message>
        <source>Audio Devices</source>
        <translation>Аудиоустройства</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Please Wait.It will take 30 seconds.</source>
        <translation>Подождите. Это займёт 30 секунд.</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Настройки обновлены, перезагрузите систему.</translation>
    </message>
</context>
<context>
    <name>cConfiguration</name>
    <message>
        <source>Collaboration Data Directory path</source>
        <translation>Папка данных совместной работы</translation>
    </message>
    <message>
        <source>Activate PIP Mode</source>
        <translation>Включить режим «картинка в картинке»</translation>
    </message>
    <message>
        <source>Activate System Log</source>
        <translation>Включить системный журнал</translation>
    </message>
    <message>
        <source>Activate Media Mode</source>
        <translation>Включить режим медиа</translation>
    </message>
    <message>
        <source>Enable Quick Client Access</source>
        <translation>Включить быстрый доступ клиентов</translation>
    </message>
    <message>
        <source>Reset PIP Button</source>
        <translation>Сбросить кнопку «картинка в картинке»</translation>
    </message>
    <message>
        <source>Activate Energy Saver Mode</source>
        <translation>Включить режим энергосбережения</translation>
    </message>
    <message>
        <source>Do not start HDMI input on startup</source>
        <translation>Не включать вход HDMI при запуске</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Настройки обновлены, перезагрузите систему.</translation>
    </message>
    <message>
        <source>Choose Or Create Directory</source>
        <translation>Выберите или создайте папку</translation>
    </message>
    <message>
        <source>Path is not correct</source>
        <translation>Неверный путь</translation>
    </message>
</context>
<context>
    <name>cSysCtrl</name>
    <message>
        <source>Audio</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Экран</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>Папка журналов</translation>
    </message>
    <message>
        <source>System Health</source>
        <translation>Состояние системы</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Часы</translation>
    </message>
    <message>
        <source>Task Manager</source>
        <translation>Диспетчер задач</translation>
    </message>
    <message>
        <source>Control Panel</source>
        <translation>Панель управления</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Log is not enabled, Please go to Configurations and enable it. Enable log in case you are facing any problem and want NUV support to help.</source>
        <translation>Журнал не включён. Включите его в разделе «Конфигурация». Включите журнал, если возникла проблема и нужна помощь поддержки NUV.</translation>
    </message>
    <message>
        <source>Log is not enabled, Please go to Configurations and enable it. Enable log in case you are facing any problem and want Halden support to help.</source>
        <translation>Журнал не включён. Включите его в разделе «Конфигурация». Включите журнал, если возникла проблема и нужна помощь поддержки Halden.</translation>
    </message>
    <message>
        <source>Please connect the USB drive to copy log files and press OK.</source>
        <translation>Подключите USB-накопитель для копирования журналов и нажмите OK.</translation>
    </message>
    <message>
        <source>Files successfully copied.</source>
        <translation>Файлы скопированы.</translation>
    </message>
    <message>
        <source>Files not successfully copied.</source>
        <translation>Файлы не скопированы.</translation>
    </message>
    <message>
        <source>USB Device not connected properly.</source>
        <translation>USB-устройство подключено неправильно.</translation>
    </message>
</context>
<context>
    <name>cSysHealth</name>
    <message>
        <source>Tessalo System Health</source>
        <translation>Состояние системы Tessalo</translation>
    </message>
    <message>
        <source>Application List and Status</source>
        <translation>Приложения и их состояние</translation>
    </message>
    <message>
        <source>Chat Server</source>
        <translation>Сервер чата</translation>
    </message>
    <message>
        <source>Media Player</source>
        <translation>Медиаплеер</translation>
    </message>
    <message>
        <source>Presentation Viewer</source>
        <translation>Просмотр презентаций</translation>
    </message>
    <message>
        <source>Presentation Viewer iPAD/ Android</source>
        <translation>Просмотр презентаций iPAD/ Android</translation>
    </message>
    <message>
        <source>File Sharing Server</source>
        <translation>Сервер обмена файлами</translation>
    </message>
    <message>
        <source>Web Server</source>
        <translation>Веб-сервер</translation>
    </message>
    <message>
        <source>Database Server</source>
        <translation>Сервер базы данных</translation>
    </message>
    <message>
        <source>Share Screen Server</source>
        <translation>Сервер демонстрации экрана</translation>
    </message>
    <message>
        <source>Check Status</source>
        <translation>Проверить состояние</translation>
    </message>
</context>
<context>
    <name>cWallpaper</name>
    <message>
        <source>Upload Wallpaper</source>
        <translation>Загрузить обои</translation>
    </message>
    <message>
        <source>Import Wallpaper</source>
        <translation>Импортировать обои</translation>
    </message>
    <message>
        <source>Press Yes to scan and reload USB device for Wallpaper.
Press Cancel to see loaded files.</source>
        <translation>Нажмите «Да», чтобы снова найти обои на USB-устройстве.
Нажмите «Отмена», чтобы увидеть загруженные файлы.</translation>
    </message>
    <message>
        <source>Please connect the USB drive with wallpaper files and press OK.</source>
        <translation>Подключите USB-накопитель с файлами обоев и нажмите OK.</translation>
    </message>
    <message>
        <source>Unable to mount the USB drive.Please check whether USB drive is connected properly or not.</source>
        <translation>Не удаётся подключить USB-накопитель. Проверьте, правильно ли он подключён.</translation>
    </message>
    <message>
        <source>Unable to find any supported wallpaper file. Please copy .png (lower case) file only to upload. Please check USB Device Name does not have any space in it.</source>
        <translation>Подходящие файлы обоев не найдены. Копируйте для загрузки только файлы .png (строчными буквами). Имя USB-устройства не должно содержать пробелов.</translation>
    </message>
    <message>
        <source>File is not supported.</source>
        <translation>Файл не поддерживается.</translation>
    </message>
    <message>
        <source>Wallpaper is successfully uploaded. Please reboot the system.</source>
        <translation>Обои загружены. Перезагрузите систему.</translation>
    </message>
    <message>
        <source>Wallpaper is not successfully uploaded.</source>
        <translation>Обои не загружены.</translation>
    </message>
</context>
<context>
    <name>cWifi</name>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Enable Internet</source>
        <translation>Разрешить Интернет</translation>
    </message>
    <message>
        <source>USB Creator</source>
        <translation>Создание USB</translation>
    </message>
    <message>
        <source>Windows Client</source>
        <translation>Клиент Windows</translation>
    </message>
    <message>
        <source>Mac Client</source>
        <translation>Клиент Mac</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Каналы</translation>
    </message>
    <message>
        <source>Unable to read SSID and Password.</source>
        <translation>Не удаётся прочитать SSID и пароль.</translation>
    </message>
    <message>
        <source>Your Wi-Fi connection is disabled.</source>
        <translation>Подключение Wi-Fi отключено.</translation>
    </message>
    <message>
        <source>SSID must be of 4 to 8 charactors.</source>
        <translation>SSID должен содержать от 4 до 8 символов.</translation>
    </message>
    <message>
        <source>SSID can not contain space.</source>
        <translation>SSID не может содержать пробелы.</translation>
    </message>
    <message>
        <source>SSID does not match the criteria.
SSID must be alphanumeric.</source>
        <translation>SSID не соответствует требованиям.
SSID должен состоять из букв и цифр.</translation>
    </message>
    <message>
        <source>Password must be of 8 to 15 characters.</source>
        <translation>Пароль должен содержать от 8 до 15 символов.</translation>
    </message>
    <message>
        <source>Password can not contain space.</source>
        <translation>Пароль не может содержать пробелы.</translation>
    </message>
    <message>
        <source>Password does not match the criteria.
Password must be alphanumeric.</source>
        <translation>Пароль не соответствует требованиям.
Пароль должен состоять из букв и цифр.</translation>
    </message>
    <message>
        <source>Please configure the wifi first, then you can create a USB Client.</source>
        <translation>Сначала настройте Wi-Fi, затем можно создать USB-клиент.</translation>
    </message>
    <message>
        <source>Please select atleast one option.</source>
        <translation>Выберите хотя бы один вариант.</translation>
    </message>
    <message>
        <source>Please connect the USB drive to create USB client and press OK.</source>
        <translation>Подключите USB-накопитель для создания USB-клиента и нажмите OK.</translation>
    </message>
    <message>
        <source>USB Client is successfully created.</source>
        <translation>USB-клиент создан.</translation>
    </message>
</context>
</TS>
