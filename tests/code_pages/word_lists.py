"""Real words of each language the code page tests write tables in: names of
people and places, and everyday words, as a table of customers or a gazetteer
holds them."""

WORDS = {
    "german": """Müller Schröder Köln München Düsseldorf Straße Bäckerei Grüße Fußball Größe Übersee Ärzte
        Österreich Zürich Gärtner Käse Brötchen Mädchen Schüler Tür Küche Bücher Häuser Vögel Löwe Bär
        Süßwaren Maßnahme Geschäftsführer Prüfung Lösung Gebäude Förderung Führung Rückgabe Jäger Würzburg
        Lübeck Göttingen Fürth Nürnberg Saarbrücken Tübingen Lüneburg Schönheit Frühling Glück Öffnungszeiten
        Einwohner Bahnhofstraße Hauptstraße Kirchplatz Rathaus Weißenburg Dörfer Flüsse Gewässer Wälder
        Äpfel Birnen Gemüse Blumenstraße Schäfer Krüger Böhm Jürgen Jörg Günther Jäckel Hölzel Fröhlich""",
    "french": """Lefèvre Hélène Gérard François Thérèse Benoît Noël Chloé Zoé Joël Raphaël Jérôme Cécile
        Hôpital Église Château Forêt Rivière Café Crème Pâtisserie Boulangerie Épicerie Théâtre Musée Gare
        rue de la République Genève Besançon Orléans Nîmes Périgueux Béziers Angoulême Sète Évreux Sèvres
        été hiver très déjà où voilà leçon garçon français Noël élève maître fenêtre tête fête bête côte
        côté hôtel août œuvre cœur sœur naïve Mégane Amélie Véronique Frédéric Stéphane Sébastien Aurélie
        l'été dernier à côté de l'école élémentaire près du marché couvert""",
    "spanish": """Muñoz Peña Núñez Ibáñez Gómez Martínez Rodríguez Sánchez Pérez Fernández López González
        Hernández Jiménez Álvarez Díaz Gutiérrez Ramírez Suárez Domínguez Vázquez Ordóñez Castaño Avilés
        Córdoba Málaga León Cádiz Cáceres Ávila Logroño Alcalá Almería Jaén Gijón Móstoles Alcorcón
        año niño señor señora mañana España compañía montaña pequeño árbol café corazón canción
        estación información dirección educación población región jardín Andalucía Galicia Aragón
        ¿Dónde está la estación? ¡Qué día más bonito!""",
    "portuguese": """João Conceição Gonçalves Magalhães Simões Guimarães Araújo Brandão Estêvão Sebastião
        São Paulo Belém Maranhão Paraná Goiânia Amapá Piauí Ceará Florianópolis Niterói Macapá Jundiaí
        coração ação nação informação educação população região município cidadão irmã maçã pão mãe
        avô avó você três mês português inglês alemão órgão ônibus farmácia polícia praça rua José""",
    "catalan": """l'àrea d'herències Lleó Lleida Girona Tàrrega Cerdanyola Sabadell Terrassa Mataró Vic
        Reus Figueres Manresa Igualada Granollers Olot Ripoll Berguedà Empordà Penedès Maresme Vallès
        Montserrat Núria Mercè Jordi Ferran Roger Laia Pau Martí Joan Josep Francesc Miquel Aina Neus
        col·legi col·lecció carrer plaça església ajuntament estació biblioteca mercat escola família
        Catalunya València Alacant Castelló Andorra l'Hospitalet Sant Cugat Santa Coloma de Gramenet""",
    "danish": """Søren Jørgen Bjørn Åse Ærø Ålborg Århus Næstved Køge Sønderborg Ringkøbing Højbjerg
        Nørrebro Østerbro Frederiksberg Møller Sørensen Jørgensen Kjær Bæk Høj Lærke Ærtebjerg Sjælland
        København Odense Esbjerg Randers Kolding Horsens Vejle Roskilde Helsingør Hillerød Hørsholm
        smørrebrød rødgrød fløde øl æble blåbær jordbær kørsel søndag lørdag østlig sydvest gå på""",
    "swedish": """Åström Öberg Ängström Sjögren Håkansson Nordström Lindqvist Bergström Löfgren Åkesson
        Göteborg Malmö Linköping Örebro Västerås Jönköping Norrköping Umeå Gävle Borås Södertälje Växjö
        Karlskrona Östersund Sundsvall Luleå Skellefteå Trollhättan Kungsgatan Storgatan Drottninggatan
        öppettider måndag tisdag fredag lördag söndag kött fisk grönsaker bröd mjölk ägg smör ost""",
    "polish": """Łódź Kraków Wrocław Poznań Gdańsk Szczecin Bydgoszcz Lublin Białystok Katowice Gdynia
        Częstochowa Radom Sosnowiec Toruń Kielce Rzeszów Gliwice Zabrze Olsztyn Bielsko-Biała Bytom
        Zielona Góra Rybnik Ruda Śląska Opole Tychy Gorzów Wielkopolski Dąbrowa Górnicza Płock Elbląg
        Wałbrzych Włocławek Tarnów Chorzów Koszalin Kalisz Legnica Grudziądz Słupsk Jaworzno Jastrzębie
        Wiśniewski Wójcik Kowalczyk Kamiński Lewandowski Zieliński Szymański Woźniak Dąbrowski Kozłowski
        Jankowski Mazur Wojciechowski Kwiatkowski Krawczyk Kaczmarek Piotrowski Grabowski Zając Pawłowski
        ulica Mickiewicza Słowackiego Kościuszki Piłsudskiego Żeromskiego Sienkiewicza Prusa Reymonta
        żółw źródło gęś łąka pięć sześć dziękuję proszę przepraszam""",
    "czech": """Dvořák Novák Svoboda Novotný Dvořáková Černý Procházka Kučera Veselý Horák Němec Marek
        Pospíšil Hájek Jelínek Král Růžička Beneš Fiala Sedláček Doležal Zeman Kolář Navrátil Čermák
        Praha Brno Ostrava Plzeň Liberec Olomouc České Budějovice Hradec Králové Ústí nad Labem Pardubice
        Zlín Havířov Kladno Most Opava Frýdek-Místek Karviná Jihlava Teplice Děčín Karlovy Vary Chomutov
        náměstí ulice nádraží škola nemocnice pošta obchod restaurace kostel zámek hrad řeka město
        čtvrtek pátek sobota neděle úterý středa příliš žluťoučký kůň úpěl ďábelské ódy""",
    "hungarian": """Kovács Szabó Horváth Tóth Nagy Kiss Molnár Németh Farkas Balogh Papp Takács Juhász
        Lakatos Mészáros Oláh Simon Rácz Fekete Szilágyi Török Fehér Balázs Gál Kis Szűcs Kocsis Orsós
        Budapest Debrecen Szeged Miskolc Pécs Győr Nyíregyháza Kecskemét Székesfehérvár Szombathely
        Szolnok Tatabánya Kaposvár Érd Veszprém Békéscsaba Zalaegerszeg Sopron Eger Nagykanizsa Dunaújváros
        utca tér körút sugárút hídfő főtér iskola kórház posta étterem templom vár folyó város falu
        árvíztűrő tükörfúrógép őszi ünnep gyümölcs szőlő bőrönd könyv öröm""",
    "slovak": """Bratislava Košice Prešov Žilina Nitra Banská Bystrica Trnava Martin Trenčín Poprad
        Prievidza Zvolen Považská Bystrica Michalovce Spišská Nová Ves Komárno Levice Humenné Bardejov
        Liptovský Mikuláš Ružomberok Piešťany Topoľčany Čadca Dubnica nad Váhom Rimavská Sobota Partizánske
        Horváth Kováč Varga Tóth Nagy Baláž Szabó Molnár Balog Lukáč Novák Kováčová Hudák Oravec
        ďakujem prosím dobrý deň ulica námestie škola nemocnica pošta kostol hrad rieka mesto dedina""",
    "croatian": """Zagreb Split Rijeka Osijek Zadar Pula Slavonski Brod Karlovac Varaždin Šibenik Sisak
        Vinkovci Velika Gorica Dubrovnik Bjelovar Koprivnica Požega Čakovec Đakovo Vukovar Virovitica
        Horvat Kovačević Babić Marić Jurić Novak Kovačić Knežević Vuković Marković Petrović Matić Tomić
        Pavlović Božić Blažević Grgić Pavić Radić Perić Kralj Filipović Šarić Lovrić Vidović Perković
        ulica trg škola bolnica pošta crkva grad rijeka selo hvala molim dobar dan čaj kuća žena""",
    "romanian": """Bucureşti Cluj-Napoca Timişoara Iaşi Constanţa Craiova Braşov Galaţi Ploieşti Oradea
        Brăila Arad Piteşti Sibiu Bacău Târgu Mureş Baia Mare Buzău Botoşani Satu Mare Râmnicu Vâlcea
        Popescu Ionescu Popa Pop Niţă Stan Dumitrescu Dima Gheorghe Stoica Matei Ciobanu Ştefan Mihăilă
        stradă piaţă şcoală spital poştă biserică oraş râu sat mulţumesc vă rog bună ziua ţară""",
    "russian": """Москва Санкт-Петербург Новосибирск Екатеринбург Казань Нижний Новгород Челябинск Самара
        Омск Ростов-на-Дону Уфа Красноярск Воронеж Пермь Волгоград Краснодар Саратов Тюмень Тольятти
        Ижевск Барнаул Ульяновск Иркутск Хабаровск Ярославль Владивосток Махачкала Томск Оренбург
        Кемерово Новокузнецк Рязань Астрахань Набережные Челны Пенза Липецк Киров Чебоксары Тула
        Иванов Смирнов Кузнецов Попов Васильев Петров Соколов Михайлов Новиков Фёдоров Морозов Волков
        Алексеев Лебедев Семёнов Егоров Павлов Козлов Степанов Николаев Орлов Андреев Макаров Никитин
        улица Ленина проспект Мира площадь Победы переулок Садовый набережная школа больница почта
        магазин аптека библиотека вокзал гостиница ресторан театр музей парк река озеро город деревня
        Иван Сергей Александр Дмитрий Андрей Алексей Михаил Наталья Елена Ольга Татьяна Светлана Ирина""",
    "ukrainian": """Київ Харків Одеса Дніпро Донецьк Запоріжжя Львів Кривий Ріг Миколаїв Маріуполь
        Луганськ Вінниця Херсон Полтава Чернігів Черкаси Житомир Суми Хмельницький Чернівці Рівне
        Івано-Франківськ Кропивницький Тернопіль Луцьк Ужгород Біла Церква Мелітополь Нікополь
        Шевченко Коваленко Бондаренко Ткаченко Кравченко Олійник Шевчук Поліщук Бойко Ковальчук
        вулиця площа школа лікарня пошта магазин бібліотека вокзал річка місто село їжа ґанок євро""",
    "bulgarian": """София Пловдив Варна Бургас Русе Стара Загора Плевен Сливен Добрич Шумен Перник
        Хасково Ямбол Пазарджик Благоевград Велико Търново Враца Габрово Асеновград Видин Казанлък
        Иванов Георгиев Димитров Петров Николов Христов Стоянов Тодоров Илиев Василев Атанасов Петкова
        улица площад училище болница поща магазин библиотека гара река град село благодаря""",
    "serbian": """Београд Нови Сад Ниш Крагујевац Суботица Зрењанин Панчево Чачак Нови Пазар Краљево
        Смедерево Лесковац Ваљево Крушевац Врање Шабац Ужице Сомбор Пожаревац Пирот Зајечар Кикинда
        Јовановић Петровић Николић Марковић Ђорђевић Стојановић Илић Станковић Павловић Милошевић
        улица трг школа болница пошта продавница библиотека станица река град село хвала љубав њива џеп ћуприја""",
    "greek": """Αθήνα Θεσσαλονίκη Πάτρα Ηράκλειο Λάρισα Βόλος Ιωάννινα Χανιά Ρόδος Καλαμάτα Κομοτηνή
        Τρίκαλα Σέρρες Αλεξανδρούπολη Ξάνθη Κατερίνη Καβάλα Χαλκίδα Λαμία Ρέθυμνο Κέρκυρα Δράμα Κοζάνη
        Παπαδόπουλος Βλάχος Γεωργίου Οικονόμου Παπαδάκης Αντωνίου Νικολάου Δημητρίου Ιωάννου Κωνσταντίνου
        Μαρία Ελένη Αικατερίνη Βασιλική Σοφία Αγγελική Γεώργιος Κωνσταντίνος Ιωάννης Δημήτριος Νικόλαος
        οδός πλατεία σχολείο νοσοκομείο ταχυδρομείο κατάστημα βιβλιοθήκη σταθμός ποταμός πόλη χωριό
        ευχαριστώ παρακαλώ καλημέρα θάλασσα ήλιος ουρανός βουνό δρόμος σπίτι οικογένεια""",
    "turkish": """İstanbul Ankara İzmir Bursa Antalya Adana Konya Gaziantep Şanlıurfa Kocaeli Mersin
        Diyarbakır Hatay Manisa Kayseri Samsun Balıkesir Kahramanmaraş Van Aydın Tekirdağ Sakarya Denizli
        Muğla Eskişehir Trabzon Ordu Malatya Erzurum Afyonkarahisar Sivas Tokat Zonguldak Kütahya Çorum
        Yılmaz Kaya Demir Şahin Çelik Yıldız Yıldırım Öztürk Aydın Özdemir Arslan Doğan Kılıç Aslan Çetin
        Kara Koç Kurt Özkan Şimşek Polat Özcan Korkmaz Çakır Erdoğan Yavuz Güneş Aksoy Türk Güler
        cadde sokak mahallesi okul hastane postane dükkân kütüphane istasyon nehir şehir köy teşekkürler""",
    "lithuanian": """Vilnius Kaunas Klaipėda Šiauliai Panevėžys Alytus Marijampolė Mažeikiai Jonava Utena
        Kėdainiai Telšiai Tauragė Ukmergė Visaginas Plungė Kretinga Šilutė Radviliškis Palanga Druskininkai
        Kazlauskas Jankauskas Petrauskas Stankevičius Vasiliauskas Žukauskas Butkus Paulauskas Urbonas
        Kavaliauskas Balčiūnas Navickas Ramanauskas Savickas Žilinskas Jonaitis Šimkus Mikalauskas
        gatvė aikštė mokykla ligoninė paštas parduotuvė biblioteka stotis upė miestas kaimas ačiū""",
    "latvian": """Rīga Daugavpils Liepāja Jelgava Jūrmala Ventspils Rēzekne Valmiera Jēkabpils Ogre
        Tukums Salaspils Cēsis Kuldīga Olaine Saldus Talsi Dobele Sigulda Līvāni Bauska Ludza Madona
        Bērziņš Kalniņš Ozoliņš Jansons Ozols Liepiņš Krūmiņš Balodis Eglītis Zariņš Pētersons Kļaviņš
        iela laukums skola slimnīca pasts veikals bibliotēka stacija upe pilsēta ciems paldies lūdzu""",
    "estonian": """Tallinn Tartu Narva Pärnu Kohtla-Järve Viljandi Rakvere Maardu Kuressaare Sillamäe
        Võru Valga Jõhvi Haapsalu Keila Paide Türi Põlva Jõgeva Rapla Elva Tõrva Saue Otepää Kärdla
        Tamm Saar Sepp Mägi Kask Kukk Rebane Ilves Pärn Koppel Lepik Oja Kõiv Raudsepp Jõgi Männik Kütt
        tänav väljak kool haigla postkontor pood raamatukogu jaam jõgi linn küla aitäh palun õhtu""",
    "hebrew": """ירושלים תל אביב חיפה ראשון לציון פתח תקווה אשדוד נתניה באר שבע בני ברק חולון רמת גן
        אשקלון רחובות בת ים בית שמש כפר סבא הרצליה חדרה מודיעין נצרת לוד רמלה רעננה עכו אילת טבריה
        כהן לוי מזרחי פרץ ביטון דהן אברהם פרידמן אגבאריה מלכה אזולאי כץ יוסף דוד עמר אוחיון חדד
        רחוב כיכר בית ספר בית חולים דואר חנות ספרייה תחנה נהר עיר כפר תודה בבקשה שלום בוקר טוב""",
    "arabic": """القاهرة الإسكندرية الرياض جدة مكة المدينة دمشق حلب بغداد البصرة الموصل عمان بيروت
        طرابلس تونس الجزائر الرباط الدار البيضاء مراكش فاس الخرطوم صنعاء مسقط الدوحة أبوظبي دبي الكويت
        محمد أحمد علي حسن حسين محمود عبدالله إبراهيم يوسف خالد عمر فاطمة عائشة مريم زينب خديجة سارة
        شارع ميدان مدرسة مستشفى مكتب البريد متجر مكتبة محطة نهر مدينة قرية شكرا من فضلك صباح الخير""",
    "japanese": """東京 大阪 名古屋 札幌 福岡 神戸 京都 横浜 川崎 さいたま 広島 仙台 千葉 北九州 堺
        新潟 浜松 熊本 相模原 静岡 岡山 鹿児島 八王子 船橋 宇都宮 松山 東大阪 川口 姫路 松戸 西宮
        佐藤 鈴木 高橋 田中 伊藤 渡辺 山本 中村 小林 加藤 吉田 山田 佐々木 山口 松本 井上 木村 林
        ありがとう こんにちは さようなら おはよう すみません 学校 病院 郵便局 図書館 駅 川 町 村
        カタカナ コーヒー テレビ パソコン ホテル レストラン デパート スーパー マンション""",
    "chinese_simplified": """北京 上海 广州 深圳 天津 重庆 成都 武汉 杭州 南京 西安 沈阳 长沙
        哈尔滨 郑州 青岛 济南 大连 苏州 昆明 厦门 合肥 福州 南昌 长春 太原 石家庄 南宁 贵阳 兰州
        王伟 李娜 张敏 刘洋 陈静 杨帆 赵磊 黄勇 周杰 吴霞 徐明 孙丽 马超 朱红 胡军 郭涛 何平 林峰
        街道 广场 学校 医院 邮局 商店 图书馆 车站 河流 城市 农村 谢谢 请问 你好 早上好 中华人民共和国""",
    "chinese_traditional": """臺北 新北 桃園 臺中 臺南 高雄 基隆 新竹 嘉義 苗栗 彰化 南投 雲林 屏東
        宜蘭 花蓮 臺東 澎湖 金門 連江 香港 澳門 九龍 灣仔 銅鑼灣 尖沙咀 旺角 沙田 荃灣 屯門 元朗
        陳美玲 林志明 黃淑芬 張家豪 李國華 王建國 吳雅婷 劉德華 蔡依林 楊麗華 許文龍 鄭成功 謝長廷
        街道 廣場 學校 醫院 郵局 商店 圖書館 車站 河流 城市 農村 謝謝 請問 你好 早安 中華民國""",
    "korean": """서울 부산 인천 대구 대전 광주 울산 수원 창원 고양 용인 성남 부천 청주 안산 전주 천안
        남양주 화성 김해 평택 포항 제주 시흥 파주 의정부 김포 광명 강릉 원주 춘천 목포 여수 순천
        김민준 이서연 박지훈 최수빈 정우진 강지민 조현우 윤서현 장민서 임하은 한지호 오예린 서준혁
        거리 광장 학교 병원 우체국 가게 도서관 역 강 도시 마을 감사합니다 안녕하세요 대한민국""",
}

# The languages written in each page, as the tests put their words there.
PAGE_LANGUAGES = {
    "cp1252": ["german", "french", "spanish", "portuguese", "catalan", "danish", "swedish"],
    "iso8859_1": ["german", "french", "spanish", "portuguese", "catalan", "danish", "swedish"],
    "cp850": ["german", "french", "spanish", "portuguese", "catalan", "danish", "swedish"],
    "cp437": ["german", "french", "spanish", "swedish"],
    "cp1250": ["polish", "czech", "hungarian", "slovak", "croatian", "romanian"],
    "cp852": ["polish", "czech", "hungarian", "slovak", "croatian"],
    "cp1251": ["russian", "ukrainian", "bulgarian", "serbian"],
    "cp866": ["russian", "ukrainian", "bulgarian"],
    "koi8_r": ["russian", "bulgarian"],
    "cp1253": ["greek"],
    "cp737": ["greek"],
    "cp1254": ["turkish"],
    "cp857": ["turkish"],
    "cp1257": ["lithuanian", "latvian", "estonian"],
    "cp775": ["lithuanian", "latvian", "estonian"],
    "cp1255": ["hebrew"],
    "cp862": ["hebrew"],
    "cp1256": ["arabic"],
    "cp720": ["arabic"],
    "utf_8": ["german", "french", "polish", "russian", "greek", "turkish", "hebrew", "japanese"],
    "cp932": ["japanese"],
    "cp936": ["chinese_simplified"],
    "cp949": ["korean"],
    "cp950": ["chinese_traditional"],
}
