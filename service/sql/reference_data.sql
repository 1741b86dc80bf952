-- Sample reference data for the instruments of the sample universe.

INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('SH', '019601', 6.85, 6.12, 6.31, 0.0612, 10, NULL, 20220421, '20220425',
    28000000000, 280000000, 27500000000, 'GOV0001', '中华人民共和国财政部', 'GOV0001');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('SH', '019602', 9.2, 8.05, 8.29, 0.0805, 10, NULL, 20250216, '20250220',
    19000000000, 190000000, 19000000000, 'GOV0001', '中华人民共和国财政部', 'GOV0001');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('SH', '019603', 2.5, 2.38, 2.42, 0.0238, 3, 1.5, 20240118, '20240122',
    39000000000, 390000000, 36000000000, 'GOV0001', '中华人民共和国财政部', 'GOV0001');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('SZ', '101901', 4.75, 4.41, 4.55, 0.0441, 5, NULL, 20241019, '20241023',
    10000000000, 100000000, 10000000000, 'GOV0001', '中华人民共和国财政部', 'GOV0001');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('BANK', '240001', 2.9, 2.71, 2.78, 0.0271, 3, 2, 20240818, '20240820',
    1600000000, 16000000, 1600000000, 'ISS0101', '24北辰MTN1', 'IBI0001');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('BANK', '240002', 4.1, 3.76, 3.88, 0.0376, 5, 3, 20240807, '20240809',
    2500000000, 25000000, 2400000000, 'ISS0102', '24昆仑MTN2', 'IBI0002');
INSERT INTO pq_ref_bond (market, code, remain_year, modified_duration, duration, basis_point_value, bond_period,
    exercise_period, purchase_start_date, start_trade_date, issue_scale, issue_volume, issue_balance, issue_id,
    issue_name, issuer_id) VALUES ('BANK', '240003', NULL, NULL, NULL, NULL, 3, NULL, NULL, NULL,
    700000000, NULL, NULL, NULL, NULL, 'IBI0003');

INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit, pre_company_credit, pre_bond_credit)
    VALUES ('SH', '019601', 'AAA', 'AAA', 'AAA', 'AAA');
INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit, pre_company_credit, pre_bond_credit)
    VALUES ('SZ', '101901', 'AAA', 'AAA', 'AAA', 'AAA');
INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit, pre_company_credit, pre_bond_credit)
    VALUES ('BANK', '240001', 'AA+', 'AA', 'AAA', 'AA+');
INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit, pre_company_credit, pre_bond_credit)
    VALUES ('BANK', '240002', 'AA', 'AA-', 'AA', 'AA');
INSERT INTO pq_ref_rating (market, code, company_credit, bond_credit, pre_company_credit, pre_bond_credit)
    VALUES ('BANK', '240003', 'A+', NULL, NULL, NULL);

INSERT INTO pq_ref_valuation (market, code, secu_price, clear_price, dirty_price, full_debt_net_valuation,
    full_secu_net_valuation, pre_debt_net_valuation, pre_secu_net_valuation)
    VALUES ('SH', '019601', 99.95, 99.8123, 101.2345, 101.2345, 99.8123, 101.1902, 99.7688);
INSERT INTO pq_ref_valuation (market, code, secu_price, clear_price, dirty_price, full_debt_net_valuation,
    full_secu_net_valuation, pre_debt_net_valuation, pre_secu_net_valuation)
    VALUES ('SZ', '101901', 116.73, 116.5102, 117.9001, 117.9001, 116.5102, 117.8420, 116.4533);
INSERT INTO pq_ref_valuation (market, code, secu_price, clear_price, dirty_price, full_debt_net_valuation,
    full_secu_net_valuation, pre_debt_net_valuation, pre_secu_net_valuation)
    VALUES ('BANK', '240001', 100.21, 100.0876, 102.3311, 102.3311, 100.0876, NULL, NULL);

INSERT INTO pq_ref_fund (market, code, share_scale, capital_scale, recent_disclosure_net_value, pre_quarter_asset)
    VALUES ('SH', '510028', 1250000000, 2625000000, 2.1003, 2580000000);
INSERT INTO pq_ref_fund (market, code, share_scale, capital_scale, recent_disclosure_net_value, pre_quarter_asset)
    VALUES ('SH', '510041', 830000000, 2182900000, 2.6301, NULL);
INSERT INTO pq_ref_fund (market, code, share_scale, capital_scale, recent_disclosure_net_value, pre_quarter_asset)
    VALUES ('OTC', 'OTC00001', 5200000000, 5200000000, 1.0000, 5100000000);

INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('SH', '510028', 3056, 'MGR_GT');
INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('SH', '510028', 3057, 'CUS_ICBC');
INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('SH', '510028', 3059, 'MGR_GTF001');
INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('SH', '510041', 3056, 'MGR_GF');
-- The OTC plans of the manager M001 (the sample conditional category 50004).
INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('OTC', 'OTC00001', 3056, 'M001');
INSERT INTO pq_ref_fund_manager (market, code, manager_type, manager_id) VALUES ('OTC', 'OTC00003', 3056, 'M001');

INSERT INTO pq_ref_trading (market, code, afloats, turnover_rate) VALUES ('SH', '600000', 2000000000, 0.0125);
INSERT INTO pq_ref_trading (market, code, afloats, turnover_rate) VALUES ('SZ', '000001', 1450000000, 0.021);
INSERT INTO pq_ref_trading (market, code, afloats, turnover_rate) VALUES ('SH', '600004', NULL, 0.018);

INSERT INTO pq_ref_vol_avg (market, code, period, vol_avg) VALUES ('SH', '600000', '5D', 24500000);
INSERT INTO pq_ref_vol_avg (market, code, period, vol_avg) VALUES ('SH', '600000', '20D', 22750000);
INSERT INTO pq_ref_vol_avg (market, code, period, vol_avg) VALUES ('SZ', '000001', '5D', 30500000);

INSERT INTO pq_ref_valuation_price (market, code, price_kind, price) VALUES ('SH', '019601', 'clean', '99.8123');
INSERT INTO pq_ref_valuation_price (market, code, price_kind, price) VALUES ('SH', '019601', 'dirty', '101.2345');
INSERT INTO pq_ref_valuation_price (market, code, price_kind, price) VALUES ('BANK', '240001', 'clean', '100.0876');

INSERT INTO pq_ref_special_duration (market, code, duration_kind, duration) VALUES ('SH', '019601', 1, '6.0518');
INSERT INTO pq_ref_special_duration (market, code, duration_kind, duration) VALUES ('SH', '019601', 2, '6.2044');
INSERT INTO pq_ref_special_duration (market, code, duration_kind, duration) VALUES ('BANK', '240001', 1, '2.6907');

INSERT INTO pq_ref_ibank_price (code, pre_price) VALUES ('240001', 100.21);
INSERT INTO pq_ref_ibank_price (code, pre_price) VALUES ('240002', 99.87);
INSERT INTO pq_ref_ibank_price (code, pre_price) VALUES ('240003', 0);

INSERT INTO pq_ref_degrade (seq, info) VALUES (1, 'IBI0002|AA|AA-|20250310');
INSERT INTO pq_ref_degrade (seq, info) VALUES (2, 'IBI0003|AA-|A+|20250412');

INSERT INTO pq_ref_fund_plan (market, code, name, plan_kind, plan_sub_kind, kind_code, sub_kind_code)
    VALUES ('OTC', 'OTC00001', '嘉实现金管理1号', 2, 21, '8', '3');
INSERT INTO pq_ref_fund_plan (market, code, name, plan_kind, plan_sub_kind, kind_code, sub_kind_code)
    VALUES ('OTC', 'OTC00002', '富国权益精选2号', 2, 21, '8', '2');
INSERT INTO pq_ref_fund_plan (market, code, name, plan_kind, plan_sub_kind, kind_code, sub_kind_code)
    VALUES ('OTC', 'OTC00003', '博时固收增强3号', 2, 22, '15', '');
INSERT INTO pq_ref_fund_plan (market, code, name, plan_kind, plan_sub_kind, kind_code, sub_kind_code)
    VALUES ('OTC', 'OTC00004', '国泰现金管理4号', 3, 31, '', '');

INSERT INTO pq_ref_issuance (market_type, secu_code, secu_name, issue_date) VALUES (0, '732001', '东方申购', '20990105');
INSERT INTO pq_ref_issuance (market_type, secu_code, secu_name, issue_date) VALUES (1, '301999', '深创申购', '20990106');
INSERT INTO pq_ref_issuance (market_type, secu_code, secu_name, issue_date) VALUES (0, '732002', '旧申购', '20200105');

INSERT INTO pq_ref_bond_issuer (issuer_id, report_date, issuer_name, net_profit, debt_ratio)
    VALUES ('IBI0001', '20241231', '北辰隆科技集团有限公司', 820000000, 0.62);
INSERT INTO pq_ref_bond_issuer (issuer_id, report_date, issuer_name, net_profit, debt_ratio)
    VALUES ('IBI0001', '20231231', '北辰隆科技集团有限公司', 760000000, 0.65);
INSERT INTO pq_ref_bond_issuer (issuer_id, report_date, issuer_name, net_profit, debt_ratio)
    VALUES ('IBI0001', '20221231', '北辰隆科技集团有限公司', -120000000, 0.71);
INSERT INTO pq_ref_bond_issuer (issuer_id, report_date, issuer_name, net_profit, debt_ratio)
    VALUES ('IBI0002', '20241231', '昆仑华软件集团有限公司', 310000000, 0.55);
INSERT INTO pq_ref_bond_issuer (issuer_id, report_date, issuer_name, net_profit, debt_ratio)
    VALUES ('GOV0001', '20241231', '中华人民共和国财政部', 0, 0);

INSERT INTO pq_ref_ibank_bond (code, name, list_date, maturity_date, pre_close, price_tick, volume_multiple)
    VALUES ('240001', '24北辰MTN1', '20240820', '20270820', 100.21, 0.0001, 1);
INSERT INTO pq_ref_ibank_bond (code, name, list_date, maturity_date, pre_close, price_tick, volume_multiple)
    VALUES ('240002', '24昆仑MTN2', '20240809', '20290809', 99.87, 0.0001, 1);
INSERT INTO pq_ref_ibank_bond (code, name, list_date, maturity_date, pre_close, price_tick, volume_multiple)
    VALUES ('240003', '24长江MTN3', '20240310', '20270310', 98.5, 0.0001, 1);
INSERT INTO pq_ref_ibank_bond (code, name, list_date, maturity_date, pre_close, price_tick, volume_multiple)
    VALUES ('200001', '20北辰MTN1', '20200105', '20230105', 100, 0.0001, 1);

INSERT INTO pq_ref_ibank_extra (bond_code, bond_name, extra_value) VALUES ('240001', '24北辰MTN1', 4294967297);
INSERT INTO pq_ref_ibank_extra (bond_code, bond_name, extra_value) VALUES ('240002', '24昆仑MTN2', 2);
