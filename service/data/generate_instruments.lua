-- Writes the sample instrument universe of the example host:
--   lua5.2 generate_instruments.lua > instruments.tsv
-- Deterministic: the same file at every run. Every market of the host's
-- market table gets instruments; codes follow the exchanges' code rules;
-- names are Chinese, made from fixed word lists.
--
-- The format is described in ../README.md ("The instrument file").

local seed = 20240902
local function random(n)
    -- A linear congruential generator (numbers below 2^31), 1..n.
    seed = (seed * 1103515245 + 12345) % 2147483648
    return math.floor(seed / 65536) % n + 1
end
local function pick(list) return list[random(#list)] end

local COLUMNS = { "ExchangeID", "InstrumentID", "InstrumentName", "ProductCode", "ProductName", "InstrumentType",
    "SecondCode", "AbroadExchangeID", "VolumeMultiple", "PriceTick", "PreClose", "OpenDate", "DayCountFromIPO",
    "ExpireDate", "IssuerID", "IssuerName", "IssueDate", "IssueAmount", "FacilityRating", "IssuerRating", "GuarantorRating",
    "IndustryCategoryID" }

-- Bond ratings (facility, issuer, guarantor) of a few bonds, with the rating
-- texts of the sample rating categories (../sql/wind_data.sql); they agree
-- with the sample bond information and reference data where those rate the
-- same bond.
local RATINGS = {
    ["SH 019601"] = { "AAA", "AAA" },
    ["SH 019602"] = { "AAA", "AAA" },
    ["SZ 101901"] = { "AAA", "AAA" },
    ["SH 122000"] = { "AA+", "AA+" },
    ["SH 122001"] = { "AA", "AA+", "AAA" },
    ["SH 122002"] = { "AAA", "AAA" },
    ["SH 155000"] = { "AA", "AA" },
    ["SZ 148001"] = { "AA+", "AA", "AAA" },
    ["SZ 148002"] = { "AA", "AA" },
    ["SZ 148003"] = { "AAA", "AA+" },
    ["BANK 240001"] = { "AA", "AA+" },
    ["BANK 240007"] = { nil, "AA" },
}

local out = {}
local function emit(row)
    local rating = RATINGS[row.ExchangeID .. " " .. row.InstrumentID]
    if rating then
        row.FacilityRating, row.IssuerRating, row.GuarantorRating = rating[1], rating[2], rating[3]
    end
    local cells = {}
    for i = 1, #COLUMNS do
        local v = row[COLUMNS[i]]
        cells[i] = v == nil and "" or tostring(v)
    end
    out[#out + 1] = table.concat(cells, "\t")
end

local REGIONS = { "华东", "华南", "华北", "西部", "东方", "中原", "长江", "珠江", "黄河", "海峡", "渤海", "天山",
    "南岭", "北辰", "中天", "金陵", "江淮", "齐鲁", "燕赵", "巴蜀", "湘江", "闽江", "赣江", "松花", "太湖", "钱塘",
    "滨海", "昆仑", "泰山", "岭南" }
local BRANDS = { "恒", "瑞", "泰", "安", "盛", "华", "新", "宏", "鑫", "康", "信", "达", "隆", "丰", "源",
    "通", "成", "宇", "航", "远", "锦", "润", "科", "联", "光", "海", "星", "辰", "正" }
local TRADES = { "银行", "证券", "保险", "科技", "电子", "医药", "能源", "化工", "材料", "机械", "汽车", "食品",
    "饮料", "传媒", "地产", "建设", "电力", "环保", "物流", "航运", "钢铁", "有色", "通信", "软件", "半导体",
    "农业", "纺织", "家电", "旅游", "生物" }

local usedNames = {}
local function companyName()
    for _ = 1, 50 do
        local name = pick(REGIONS) .. pick(BRANDS) .. pick(TRADES)
        if not usedNames[name] then
            usedNames[name] = true
            return name
        end
    end
    local name = pick(REGIONS) .. pick(BRANDS) .. pick(BRANDS) .. pick(TRADES)
    usedNames[name] = true
    return name
end

local function price(low, high)
    return string.format("%.2f", low + (random(10000) - 1) / 10000 * (high - low))
end

local function openDate()
    return string.format("%04d%02d%02d", 1995 + random(29), random(12), random(28))
end

-- Days from a yyyymmdd date to the sample trading day (../data/markets.tsv),
-- negative for a later date.
local TRADING_DAY = os.time({ year = 2024, month = 9, day = 2, hour = 12 })
local function daysToTradingDay(date)
    local t = os.time({ year = tonumber(date:sub(1, 4)), month = tonumber(date:sub(5, 6)),
        day = tonumber(date:sub(7, 8)), hour = 12 })
    return math.floor((TRADING_DAY - t) / 86400 + 0.5)
end

-- The Wind industry category (../sql/wind_data.sql) of a share, by the trade
-- word that ends its name.
local INDUSTRY_OF_TRADE = {
    ["能源"] = 100001,
    ["化工"] = 100002, ["材料"] = 100002, ["钢铁"] = 100002, ["有色"] = 100002,
    ["机械"] = 100003, ["建设"] = 100003, ["环保"] = 100003, ["物流"] = 100003, ["航运"] = 100003,
    ["汽车"] = 100004, ["传媒"] = 100004, ["纺织"] = 100004, ["家电"] = 100004, ["旅游"] = 100004,
    ["食品"] = 100005, ["饮料"] = 100005, ["农业"] = 100005,
    ["医药"] = 100006, ["生物"] = 100006,
    ["银行"] = 100007, ["证券"] = 100007, ["保险"] = 100007,
    ["科技"] = 100008, ["电子"] = 100008, ["软件"] = 100008, ["半导体"] = 100008,
    ["通信"] = 100009,
    ["电力"] = 100010,
    ["地产"] = 100011,
}
local function industryOf(name)
    for _, trade in ipairs(TRADES) do
        if name:sub(-#trade) == trade then return INDUSTRY_OF_TRADE[trade] end
    end
    return nil
end

-- Shares: `count` codes from `first` upward on `market`. Every 29th share of
-- a stock market is under risk warning ("ST" or "*ST" before its name).
-- Shares of Shanghai, Shenzhen and Beijing carry their industry category.
local shareIndex = 0
local function shares(market, first, count, extra)
    local codes = {}
    for i = 0, count - 1 do
        shareIndex = shareIndex + 1
        local code = string.format("%06d", first + i)
        local name = companyName()
        if shareIndex % 29 == 0 then
            name = (shareIndex % 58 == 0 and "*ST" or "ST") .. name
        end
        local row = { ExchangeID = market, InstrumentID = code, InstrumentName = name, VolumeMultiple = 1,
            PriceTick = "0.01", PreClose = price(2, 120), OpenDate = openDate() }
        row.DayCountFromIPO = daysToTradingDay(row.OpenDate)
        if market ~= "NEEQ" then row.IndustryCategoryID = industryOf(name) end
        if extra then extra(row, i) end
        emit(row)
        codes[#codes + 1] = code
    end
    return codes
end

local FUND_NAMES = { "沪深300ETF", "中证500ETF", "创业板ETF", "科创50ETF", "红利ETF", "黄金ETF", "医药ETF",
    "证券ETF", "银行ETF", "芯片ETF", "新能源ETF", "国债ETF", "货币ETF", "消费ETF", "军工ETF" }
local FUND_HOUSES = { "华夏", "易方达", "南方", "嘉实", "博时", "广发", "汇添富", "富国", "招商", "鹏华", "国泰",
    "华安", "工银", "建信", "银华" }
local function funds(market, first, count)
    for i = 0, count - 1 do
        emit({ ExchangeID = market, InstrumentID = string.format("%06d", first + i),
            InstrumentName = pick(FUND_HOUSES) .. pick(FUND_NAMES), VolumeMultiple = 1, PriceTick = "0.001",
            PreClose = price(0.5, 6), OpenDate = openDate() })
    end
end

local issuerNo = 0
local function bonds(market, first, count, kind)
    for i = 0, count - 1 do
        local code = string.format("%06d", first + i)
        local name
        local row = { ExchangeID = market, InstrumentID = code, VolumeMultiple = 10, PriceTick = "0.001",
            PreClose = price(95, 130), OpenDate = openDate() }
        if kind == "treasury" then
            name = string.format("%02d国债%02d", 20 + random(5), i % 30 + 1)
            row.IssuerID = "GOV0001"
            row.IssuerName = "中华人民共和国财政部"
        else
            issuerNo = issuerNo + 1
            local company = companyName()
            if kind == "convertible" then
                name = company:sub(1, 6) .. "转债"
            else
                name = string.format("%02d", 20 + random(5)) .. company:sub(1, 6) .. string.format("%02d", random(9))
            end
            row.IssuerID = string.format("ISS%04d", issuerNo)
            row.IssuerName = company .. "股份有限公司"
        end
        row.InstrumentName = name
        row.IssueDate = string.format("20%02d%02d%02d", 19 + random(6), random(12), random(28))
        row.IssueAmount = tostring(random(50) * 100000000)
        emit(row)
    end
end

------------------------------------------------------------------------------
-- Exchange stock markets

shares("SH", 600000, 800)
shares("SH", 601000, 300)
shares("SH", 603000, 300)
shares("SH", 605000, 60)
shares("SH", 688000, 400)
for i = 0, 29 do
    emit({ ExchangeID = "SH", InstrumentID = string.format("%06d", 900901 + i),
        InstrumentName = companyName() .. "B股", VolumeMultiple = 1, PriceTick = "0.001", PreClose = price(0.2, 2) })
end
funds("SH", 510000, 100)
funds("SH", 512000, 60)
bonds("SH", 19601, 40, "treasury")
bonds("SH", 122000, 60, "corporate")
bonds("SH", 155000, 40, "corporate")
bonds("SH", 110040, 40, "convertible")
bonds("SH", 113500, 40, "convertible")
for _, d in ipairs({ 1, 2, 3, 4, 7, 14, 28, 91, 182 }) do
    emit({ ExchangeID = "SH", InstrumentID = string.format("204%03d", d), InstrumentName = string.format("GC%03d", d),
        VolumeMultiple = 1000, PriceTick = "0.005" })
end
for i = 1, 5 do
    emit({ ExchangeID = "SH", InstrumentID = string.format("205%03d", i), InstrumentName = "报价回购" .. i })
end

shares("SZ", 1, 500)
shares("SZ", 1201, 50)
shares("SZ", 2001, 600)
shares("SZ", 300001, 600)
shares("SZ", 301001, 100)
for i = 0, 29 do
    emit({ ExchangeID = "SZ", InstrumentID = string.format("%06d", 200011 + i),
        InstrumentName = companyName() .. "B", VolumeMultiple = 1, PriceTick = "0.01", PreClose = price(1, 10) })
end
funds("SZ", 159901, 120)
funds("SZ", 160101, 30)
bonds("SZ", 101901, 30, "treasury")
bonds("SZ", 148001, 30, "corporate")
bonds("SZ", 149001, 30, "corporate")
bonds("SZ", 123001, 30, "convertible")
bonds("SZ", 127001, 30, "convertible")
bonds("SZ", 128001, 20, "convertible")
for _, d in ipairs({ 1, 2, 3, 4, 7, 14, 28, 91, 182 }) do
    emit({ ExchangeID = "SZ", InstrumentID = string.format("1318%02d", d % 100),
        InstrumentName = string.format("R-%03d", d), VolumeMultiple = 1000, PriceTick = "0.005" })
end
for i = 1, 3 do
    emit({ ExchangeID = "SZ", InstrumentID = string.format("1199%02d", i), InstrumentName = "深报价" .. i })
end

-- Beijing: new 920 codes carry their former 83 code as second code.
shares("BJ", 920001, 80, function(row, i) row.SecondCode = string.format("%06d", 830001 + i) end)
shares("BJ", 430001, 40)
shares("BJ", 870001, 40)
-- New Third Board.
shares("NEEQ", 430501, 80)
shares("NEEQ", 831001, 80)
shares("NEEQ", 871001, 40)
shares("NEEQ", 400001, 10)

------------------------------------------------------------------------------
-- Stock options

local OPTION_UNDERLYINGS = {
    SHO = { { "510050", "50ETF" }, { "510300", "300ETF" }, { "588000", "科创50" } },
    SZO = { { "159919", "300ETF" }, { "159915", "创业板ETF" }, { "159922", "500ETF" } },
}
local optionNo = { SHO = 10007000, SZO = 90003000 }
for _, market in ipairs({ "SHO", "SZO" }) do
    for _, u in ipairs(OPTION_UNDERLYINGS[market]) do
        for _, month in ipairs({ 9, 10, 12 }) do
            for _, side in ipairs({ { "购", "C" }, { "沽", "P" } }) do
                for k = 1, 6 do
                    optionNo[market] = optionNo[market] + 1
                    local strike = 2000 + k * 250
                    emit({ ExchangeID = market, InstrumentID = tostring(optionNo[market]),
                        InstrumentName = string.format("%s%s%d月%d", u[2], side[1], month, strike),
                        ProductCode = u[1], VolumeMultiple = 10000, PriceTick = "0.0001",
                        ExpireDate = string.format("2024%02d25", month) })
                end
            end
        end
    end
end

------------------------------------------------------------------------------
-- Hong Kong and the connect markets. The first 40 Hong Kong codes are in
-- both connect markets (instrument type 5, listed under HGT); the next ones
-- in one of them.

local hkNames = {}
for i = 1, 240 do
    local code = string.format("%05d", i)
    local name = companyName()
    hkNames[code] = name
    emit({ ExchangeID = "HK", InstrumentID = code, InstrumentName = name, VolumeMultiple = 100, PriceTick = "0.01",
        PreClose = price(1, 400) })
end
for i = 1, 40 do
    local code = string.format("%05d", i)
    emit({ ExchangeID = "HGT", InstrumentID = code, InstrumentName = hkNames[code], InstrumentType = 5,
        VolumeMultiple = 100, PriceTick = "0.01" })
end
for i = 41, 140 do
    local code = string.format("%05d", i)
    emit({ ExchangeID = "HGT", InstrumentID = code, InstrumentName = hkNames[code], VolumeMultiple = 100,
        PriceTick = "0.01" })
end
for i = 141, 240 do
    local code = string.format("%05d", i)
    emit({ ExchangeID = "SGT", InstrumentID = code, InstrumentName = hkNames[code], VolumeMultiple = 100,
        PriceTick = "0.01" })
end

------------------------------------------------------------------------------
-- Futures and futures options

local FUTURES = {
    SHFE = { { "cu", "铜", 5 }, { "al", "铝", 5 }, { "zn", "锌", 5 }, { "pb", "铅", 5 }, { "ni", "镍", 1 },
        { "sn", "锡", 1 }, { "au", "黄金", 1000 }, { "ag", "白银", 15 }, { "rb", "螺纹钢", 10 },
        { "hc", "热轧卷板", 10 }, { "ru", "天然橡胶", 10 }, { "bu", "沥青", 10 }, { "fu", "燃料油", 10 },
        { "sp", "纸浆", 10 }, { "ss", "不锈钢", 5 }, { "wr", "线材", 10 } },
    DCE = { { "a", "黄大豆1号", 10 }, { "b", "黄大豆2号", 10 }, { "m", "豆粕", 10 }, { "y", "豆油", 10 },
        { "p", "棕榈油", 10 }, { "c", "玉米", 10 }, { "cs", "玉米淀粉", 10 }, { "jd", "鸡蛋", 10 },
        { "l", "聚乙烯", 5 }, { "v", "聚氯乙烯", 5 }, { "pp", "聚丙烯", 5 }, { "j", "焦炭", 100 },
        { "jm", "焦煤", 60 }, { "i", "铁矿石", 100 }, { "eg", "乙二醇", 10 }, { "eb", "苯乙烯", 5 },
        { "pg", "液化石油气", 20 }, { "lh", "生猪", 16 } },
    CZCE = { { "SR", "白糖", 10 }, { "CF", "棉花", 5 }, { "TA", "精对苯二甲酸", 5 }, { "MA", "甲醇", 10 },
        { "FG", "玻璃", 20 }, { "RM", "菜籽粕", 10 }, { "OI", "菜籽油", 10 }, { "ZC", "动力煤", 100 },
        { "AP", "苹果", 10 }, { "CJ", "红枣", 5 }, { "SA", "纯碱", 20 }, { "UR", "尿素", 20 },
        { "PF", "短纤", 5 }, { "PK", "花生", 5 }, { "SM", "锰硅", 5 }, { "SF", "硅铁", 5 } },
    CFFEX = { { "IF", "沪深300股指", 300 }, { "IH", "上证50股指", 300 }, { "IC", "中证500股指", 200 },
        { "IM", "中证1000股指", 200 }, { "T", "10年期国债", 10000 }, { "TF", "5年期国债", 10000 },
        { "TS", "2年期国债", 20000 }, { "TL", "30年期国债", 10000 } },
    INE = { { "sc", "原油", 1000 }, { "lu", "低硫燃料油", 10 }, { "nr", "20号胶", 10 }, { "bc", "国际铜", 5 },
        { "ec", "集运指数", 50 } },
    GFEX = { { "si", "工业硅", 5 }, { "lc", "碳酸锂", 1 } },
}
local EXCHANGES = { "SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX" }
-- Short futures and option forms of the exchanges.
local SHORT_FORM = { SHFE = "SF", DCE = "DF", CZCE = "ZF", CFFEX = "IF", GFEX = "GF" }
local OPTION_FORM = { SHFE = "SFO", DCE = "DFO", CZCE = "ZFO", CFFEX = "IFO", GFEX = "GFO" }

local function contract(exchange, product, year, month)
    if exchange == "CZCE" then return string.format("%s%d%02d", product, year % 10, month) end
    return string.format("%s%02d%02d", product, year % 100, month)
end

for _, exchange in ipairs(EXCHANGES) do
    for _, p in ipairs(FUTURES[exchange]) do
        for m = 0, 11 do
            local year, month = 2024 + math.floor((8 + m) / 12), (8 + m) % 12 + 1
            local code = contract(exchange, p[1], year, month)
            emit({ ExchangeID = exchange, InstrumentID = code, InstrumentName = p[2] .. code:sub(#p[1] + 1),
                ProductCode = p[1], ProductName = p[2], VolumeMultiple = p[3], PriceTick = "1",
                ExpireDate = string.format("%04d%02d15", year, month) })
        end
    end
end
-- Options on the first three products of each exchange (two months, calls
-- and puts at five strikes), product code "<product>_o".
for _, exchange in ipairs(EXCHANGES) do
    for n = 1, math.min(3, #FUTURES[exchange]) do
        local p = FUTURES[exchange][n]
        for m = 0, 1 do
            local year, month = 2024 + math.floor((8 + m) / 12), (8 + m) % 12 + 1
            local underlying = contract(exchange, p[1], year, month)
            for _, side in ipairs({ "C", "P" }) do
                for k = 1, 5 do
                    local code = underlying .. side .. tostring(1000 * k)
                    emit({ ExchangeID = exchange, InstrumentID = code,
                        InstrumentName = p[2] .. underlying:sub(#p[1] + 1) .. (side == "C" and "购" or "沽") .. 1000 * k,
                        ProductCode = p[1] .. "_o", ProductName = p[2] .. "期权", VolumeMultiple = p[3],
                        PriceTick = "0.5", ExpireDate = string.format("%04d%02d10", year, month) })
                end
            end
        end
    end
end
-- A few contracts under the short futures and option forms.
for _, exchange in ipairs(EXCHANGES) do
    local p = FUTURES[exchange][1]
    if SHORT_FORM[exchange] then
        for m = 0, 2 do
            local code = contract(exchange, p[1], 2024, 9 + m)
            emit({ ExchangeID = SHORT_FORM[exchange], InstrumentID = code,
                InstrumentName = p[2] .. code:sub(#p[1] + 1), ProductCode = p[1], ProductName = p[2],
                VolumeMultiple = p[3], PriceTick = "1" })
        end
        for k = 1, 2 do
            local code = contract(exchange, p[1], 2024, 9) .. "P" .. tostring(1000 * k)
            emit({ ExchangeID = OPTION_FORM[exchange], InstrumentID = code,
                InstrumentName = p[2] .. "沽" .. 1000 * k, ProductCode = p[1] .. "_o", ProductName = p[2] .. "期权",
                VolumeMultiple = p[3], PriceTick = "0.5" })
        end
    end
end

-- Abroad futures: the market OF with the exchange in AbroadExchangeID, and a
-- few contracts listed under each exchange's own market.
local ABROAD = {
    { "CME", "ES", "标普500指数" }, { "CME", "NQ", "纳斯达克100指数" }, { "COMEX", "GC", "COMEX黄金" },
    { "COMEX", "SI", "COMEX白银" }, { "NYMEX", "CL", "WTI原油" }, { "NYMEX", "NG", "天然气" },
    { "CBOT", "ZS", "CBOT大豆" }, { "CBOT", "ZC", "CBOT玉米" }, { "ICE", "B", "布伦特原油" },
    { "ICE", "KC", "咖啡" }, { "LME", "CA", "LME铜" }, { "LME", "AH", "LME铝" }, { "SGX", "FEF", "新加坡铁矿石" },
    { "SGX", "CN", "富时中国A50" }, { "OSE", "JNI", "日经225指数" }, { "EUREX", "FDAX", "德国DAX指数" },
    { "HKEX", "HSI", "恒生指数" }, { "HKEX", "MHI", "小型恒生指数" } }
for _, a in ipairs(ABROAD) do
    for m = 0, 3 do
        local code = string.format("%s%02d%02d", a[2], 24 + math.floor((8 + m) / 12), (8 + m) % 12 + 1)
        emit({ ExchangeID = "OF", InstrumentID = code, InstrumentName = a[3] .. code:sub(#a[2] + 1),
            ProductCode = a[2], ProductName = a[3], AbroadExchangeID = a[1], VolumeMultiple = 10, PriceTick = "0.25" })
    end
    local code = string.format("%s%02d%02d", a[2], 24, 12)
    emit({ ExchangeID = a[1], InstrumentID = code, InstrumentName = a[3] .. code:sub(#a[2] + 1), ProductCode = a[2],
        ProductName = a[3], AbroadExchangeID = a[1], VolumeMultiple = 10, PriceTick = "0.25" })
end

------------------------------------------------------------------------------
-- Foreign exchange, gold, interbank, OTC and the other markets

local CURRENCIES = { { "USD", "美元" }, { "EUR", "欧元" }, { "JPY", "日元" }, { "HKD", "港元" },
    { "GBP", "英镑" }, { "AUD", "澳元" }, { "CAD", "加元" }, { "CHF", "瑞士法郎" }, { "SGD", "新加坡元" } }
for _, c in ipairs(CURRENCIES) do
    emit({ ExchangeID = "CFETS", InstrumentID = c[1] .. "/CNY", InstrumentName = c[2] .. "兑人民币",
        PriceTick = "0.0001" })
    emit({ ExchangeID = "FX", InstrumentID = c[1] .. "CNY", InstrumentName = c[2] .. "人民币即期", PriceTick = "0.0001" })
end

for _, g in ipairs({ { "Au99.99", "黄金99.99" }, { "Au99.95", "黄金99.95" }, { "Au100g", "黄金100克" },
    { "Au(T+D)", "黄金延期" }, { "mAu(T+D)", "迷你黄金延期" }, { "Ag99.99", "白银99.99" }, { "Ag(T+D)", "白银延期" },
    { "Pt99.95", "铂金99.95" }, { "iAu99.99", "国际板黄金99.99" }, { "NYAuTN06", "纽约金夜盘" } }) do
    emit({ ExchangeID = "SGE", InstrumentID = g[1], InstrumentName = g[2], PriceTick = "0.01" })
end

for i = 1, 80 do
    local code = string.format("24%04d", i)
    local company = companyName()
    emit({ ExchangeID = "BANK", InstrumentID = code, InstrumentName = "24" .. company:sub(1, 6) .. "MTN" .. i % 10,
        IssuerID = string.format("IBI%04d", i), IssuerName = company .. "集团有限公司",
        IssueDate = string.format("2024%02d%02d", random(8), random(28)), IssueAmount = tostring(random(30) * 100000000) })
end
for _, r in ipairs({ { "R001", "隔夜回购" }, { "R007", "7天回购" }, { "DR001", "存款类隔夜回购" },
    { "DR007", "存款类7天回购" }, { "IBO001", "隔夜拆借" }, { "IBO007", "7天拆借" } }) do
    emit({ ExchangeID = "BANK", InstrumentID = r[1], InstrumentName = r[2] })
end

local OTC_KINDS = { "稳健理财", "增利理财", "现金管理", "固收增强", "权益精选" }
for i = 1, 120 do
    emit({ ExchangeID = "OTC", InstrumentID = string.format("OTC%05d", i),
        InstrumentName = pick(FUND_HOUSES) .. pick(OTC_KINDS) .. i .. "号" })
end
local NONSTANDARD = { ["07"] = "债权计划", ["08"] = "股权计划", ["09"] = "信托计划", ["11"] = "资产支持计划" }
for _, market in ipairs({ "07", "08", "09", "11" }) do
    for i = 1, 12 do
        emit({ ExchangeID = market, InstrumentID = string.format("%s%04d", market, i),
            InstrumentName = pick(REGIONS) .. NONSTANDARD[market] .. i .. "期" })
    end
end
for i = 1, 10 do
    emit({ ExchangeID = "SOTC", InstrumentID = string.format("S%05d", i),
        InstrumentName = pick(FUND_HOUSES) .. "收益凭证" .. i .. "期" })
end
for i = 1, 10 do
    emit({ ExchangeID = "WSS", InstrumentID = string.format("W%05d", i),
        InstrumentName = pick(REGIONS) .. "综合指数" .. i })
end

io.write("# Sample instrument universe of the example host (written by generate_instruments.lua).\n")
io.write(table.concat(COLUMNS, "\t"), "\n")
io.write(table.concat(out, "\n"), "\n")
